#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Plays the user's part in a modal dialog that a command of the main window
// opens. A timer of this thread fires inside the dialog's modal loop, finds
// the dialog the main window owns and hands it to the script, which types
// into its controls and presses its buttons. A dialog that the script leaves
// open is ended after a while and the test fails.
// Returns false when no dialog appeared.
bool RunDialogScript(HWND owner, UINT command, const std::function<void(HWND dialog)>& script);

// What a user does in a dialog.
void TypeInto(HWND dialog, int id, const wchar_t* text);
void Click(HWND dialog, int id);
// The title bar's Done/OK button.
void PressTitleOk(HWND dialog);
std::wstring ItemText(HWND dialog, int id);
bool IsCheckedBox(HWND dialog, int id);
// Handles this thread's messages for a while, the dialog's own timers included.
void PumpFor(DWORD milliseconds);
bool PumpUntilTrue(const std::function<bool()>& condition, DWORD timeoutMs = 10000);
