#include "shell/win_host_services.h"

#include "shell/pocket_shell.h"

unsigned WinHostServices::SetTimer(unsigned id, unsigned periodMs) {
  return ::SetTimer(window_, id, periodMs, nullptr) != 0 ? id : 0;
}

void WinHostServices::KillTimer(unsigned id) { ::KillTimer(window_, id); }

void WinHostServices::SetNavBarText(const wchar_t* text) { pocket::SetNavBarText(window_, text); }

// MessageBeep is safe from the calculation thread: it sends no window message.
void WinHostServices::Beep() { MessageBeep(MB_ICONEXCLAMATION); }
