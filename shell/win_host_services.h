#pragma once
#include <windows.h>

#include "engine/host_services.h"

// What the core asks of the main window: its timers, the navigation-bar text
// and the exclamation sound.
class WinHostServices : public HostServices {
 public:
  explicit WinHostServices(HWND window) : window_(window) {}

  unsigned SetTimer(unsigned id, unsigned periodMs) override;
  void KillTimer(unsigned id) override;
  void SetNavBarText(const wchar_t* text) override;
  void Beep() override;

 private:
  HWND window_;
};
