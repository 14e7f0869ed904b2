#include <windows.h>

#include "launcher.h"

// lpCmdLine is the tail after the program name; the exit code is always 0.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandTail, int) {
  RunLauncher(commandTail);
  return 0;
}
