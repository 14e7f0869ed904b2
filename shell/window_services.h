#pragma once
#include <windows.h>

// Services of the main window that its procedure and the dialogs use; apart
// from start-up, so that the window procedure need not include it.

// The menu bar of the main window, or nullptr.
HWND CreateMenuBar(HWND window);
void CentreWindow(HWND window, HWND reference);
// True when the display was sent the request.
bool SetDisplayPower(bool on);
