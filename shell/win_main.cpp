/*
 * Sets the program up, then runs the message loop for its exit code.
 */
#include <windows.h>

#include "shell/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  if (!InitInstance(instance, showCommand)) return 0;
  return RunMessageLoop(instance);
}
