#pragma once
#include <windows.h>

#include <string>

#include "engine/fractal.h"

// The window procedure of the main window and the pieces of it that the file
// flows and the tests reach.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the new fractal the picture of the opened one, and its parameters when
// the opened file's type is the new fractal's type and its text one that the
// type applies; otherwise the type's stored parameters or its defaults.
void AdoptOpenedFractal(Fractal& created, Fractal& opened);

// Ends the current fractal's slideshow, if any: what activation, keys, taps
// and every command do first.
void StopCurrentSlideshow();

// SetDisplayPower, or the platform's replacement in tests.
bool SwitchDisplayPower(bool on);

// WM_COMMAND, by menu area; each returns false when the command is not its own.
bool OnFileCommand(HWND window, UINT command);
bool OnFractalCommand(HWND window, UINT command);
bool OnToolCommand(HWND window, UINT command);

// Stylus selection of a zoom rectangle.
LRESULT OnPenDown(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnPenMove(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnPenUp(HWND window, WPARAM wParam, LPARAM lParam);
// A drag holds the pen capture; losing it cancels the selection.
LRESULT OnCaptureChanged(HWND window, LPARAM lParam);
void CancelSelection(HWND window);

// File dialogs.
void InitFileDialogs(HWND window);
void ReplaceChar(wchar_t* text, wchar_t from, wchar_t to);
// The part of imagePath behind its last backslash; empty when it has none.
std::wstring InitialOpenFolder(const std::wstring& imagePath);
// The handheld's "My Documents" (with or without a leading backslash) as the
// user's `documents` folder: "My Documents\Vortaxa" becomes documents +
// "\Vortaxa". Other folders, and every folder when `documents` is empty,
// are kept as they are.
std::wstring LocalPictureFolder(const std::wstring& imagePath, const std::wstring& documents);
// The user's Documents folder; empty when the system has none.
std::wstring DocumentsFolder();
// The file title cut at its first decimal digit.
std::wstring TitleBeforeDigits(const wchar_t* title);
// The format with its one "%s" replaced by the text.
std::wstring FormatWithText(const wchar_t* format, const std::wstring& text);
void OpenPicture(HWND window);
void SavePicture(HWND window);
void LoadPalette(HWND window);
void RunSlideshow(HWND window);
