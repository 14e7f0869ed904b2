#include <windows.h>

#include <csignal>

#include "engine/file_io.h"
#include "render/interruption.h"

namespace {

constexpr int kSignalExitBase = 128;
constexpr int kHangUp = 1;  // as SIGHUP: the console went away
constexpr int kBreak = 21;  // as the C library's SIGBREAK

struct Stopping {
  DWORD event;
  int number;
  const char* name;
};
constexpr Stopping kStopping[] = {
    {CTRL_C_EVENT, SIGINT, "Ctrl-C"},
    {CTRL_BREAK_EVENT, kBreak, "Ctrl-Break"},
    {CTRL_CLOSE_EVENT, kHangUp, "closing the console"},
    {CTRL_LOGOFF_EVENT, SIGTERM, "the user logging off"},
    {CTRL_SHUTDOWN_EVENT, SIGTERM, "the system shutting down"},
};

// Called on a thread of its own, so it may lock and allocate.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  for (const Stopping& s : kStopping) {
    if (s.event != event) continue;
    AbandonSaves();
    const std::string line = InterruptionLine(s.name);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
    ExitProcess(static_cast<UINT>(kSignalExitBase + s.number));
  }
  return FALSE;
}

}  // namespace

void StopOnInterruption() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }
