#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Drives the program's modal dialogs the way a user does. The dialog runs
// its own message loop inside the command; `user` runs on that loop, once,
// as soon as the dialog is shown, and closes it by pressing a button. True
// when a dialog of the window appeared and `user` closed it (one left open
// is cancelled after a few seconds and gives false).
bool RunCommandWithDialog(HWND owner, UINT command, const std::function<void(HWND dialog)>& user);

std::wstring ItemText(HWND dialog, int id);
bool ItemEnabled(HWND dialog, int id);
bool ItemChecked(HWND dialog, int id);
// Replaces the text of an edit, as typing over it would.
void TypeInto(HWND dialog, int id, const std::wstring& text);
// A click on a push button or check box.
void Press(HWND dialog, int id);
// The title-bar button of a full-screen dialog.
void PressDoneButton(HWND dialog);

// List boxes: a click on an entry; the entries' texts.
void ClickListEntry(HWND dialog, int id, int index);
std::wstring ListEntry(HWND dialog, int id, int index);
int ListCount(HWND dialog, int id);
int ListSelection(HWND dialog, int id);

// Drop-down lists: choosing an entry, with the notification the list sends.
void ChooseComboEntry(HWND dialog, int id, int index);
std::wstring ComboEntry(HWND dialog, int id, int index);
int ComboSelection(HWND dialog, int id);

// A click on the upper or lower arrow of an up-down control.
void ClickArrow(HWND dialog, int id, bool up);

// Handles this thread's messages for a while, the dialog's own timers included.
void PumpFor(DWORD milliseconds);
bool PumpUntilTrue(const std::function<bool()>& condition, DWORD timeoutMs = 10000);
