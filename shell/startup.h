#pragma once
#include <windows.h>

// Start-up, the main window's class and size, and the message loop.

// Single instance, class, window, menu bar, size; posts the first
// WM_CREATE_FRACTAL with the stored type. False: the program ends with code 0.
bool InitInstance(HINSTANCE instance, int showCommand);
void RegisterMainWindowClass(HINSTANCE instance, const wchar_t* className);
// Runs until WM_QUIT with accelerator table 3; returns the quit code.
int RunMessageLoop(HINSTANCE instance);

// The main window's style: a fixed-size window with a caption and a close box.
constexpr DWORD kMainWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
