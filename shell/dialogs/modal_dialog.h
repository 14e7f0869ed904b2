#pragma once
#include <windows.h>

// How the program's dialogs run. The handheld's full-screen dialogs cover the
// screen above the menu bar, have a Done button in the title bar that sends
// IDOK, and start with the input panel down.
void InitFullScreenDialog(HWND dialog);
// Lowers the input panel and ends the dialog with the result.
void EndFullScreenDialog(HWND dialog, INT_PTR result);
// The dialog's template from the program's resources, run modally over owner.
INT_PTR RunModalDialog(HWND owner, int templateId, DLGPROC procedure);
