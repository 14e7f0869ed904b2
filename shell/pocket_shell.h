#pragma once
#include <windows.h>

// Our stand-in for the handheld's shell services on a desktop: the menu bar
// below the picture, full-screen dialogs with a title-bar OK button, the
// navigation-bar text, the input panel and bringing a window to the front.
namespace pocket {

// The menu-bar request, field for field as the handheld shell's record; its
// size is this platform's sizeof, not the handheld's 32 bytes.
struct MenuBarInfo {
  DWORD cbSize = sizeof(MenuBarInfo);
  HWND hwndParent = nullptr;
  DWORD dwFlags = 0;
  UINT nToolBarId = 0;  // menu-bar description (RCDATA) and menu of the same number
  HINSTANCE hInstRes = nullptr;
  int nBmpId = 0;         // button images, 16 x 16 each, side by side
  int cBmpImages = 0;     // 0: as many as the bitmap holds
  HWND hwndMB = nullptr;  // out
  COLORREF clrBk = 0;
};

// Builds the menu bar from the description and docks it at the bottom of the
// parent's client area: drop-down buttons open their popup of the menu (the
// chosen command goes to the parent), tool buttons send WM_COMMAND with their
// command to the parent. False when the description or a window is missing.
bool CreateMenuBar(MenuBarInfo* info);
// Moves the menu bar to the bottom of its parent's client area, full width.
void DockMenuBar(HWND menuBar);
int MenuBarHeight(HWND menuBar);
// Client-area rectangle of a button, by command; false when there is none.
bool MenuBarButtonRect(HWND menuBar, UINT command, RECT* rect);

// The navigation bar is the window's caption; nullptr gives back the title
// (string 1).
bool SetNavBarText(HWND window, const wchar_t* text);

// Dialog initialisation flags, as the handheld's.
constexpr DWORD kInitDialogFlagsMask = 0x0001;  // SHIDIM_FLAGS
constexpr DWORD kDoneButton = 0x0001;           // SHIDIF_DONEBUTTON
constexpr DWORD kSipDown = 0x0008;              // SHIDIF_SIPDOWN
constexpr DWORD kSizeFullScreen = 0x0004;       // SHIDIF_SIZEDLGFULLSCREEN

struct InitDialogInfo {
  DWORD dwMask = kInitDialogFlagsMask;
  HWND hDlg = nullptr;
  DWORD dwFlags = 0;
};
// kSizeFullScreen: the dialog covers its owner's screen area (the client area
// above the menu bar), or more where its controls need more room. kDoneButton:
// EnableCaptionOkButton's top bar.
bool InitDialog(const InitDialogInfo* info);
// The handheld's title bar, drawn by the program: the dialog loses its
// caption and gets a top bar of its own with its title and an OK button
// (IDC_TOP_BAR_OK) that sends IDOK, its controls moved down below it. A
// dialog that is not full-screen grows by the bar's height. A close box,
// where a window manager still draws one, sends IDOK too.
void EnableCaptionOkButton(HWND dialog);
// True for the title, OK button and line of that top bar.
bool IsTopBarControl(HWND control);
// A control's rectangle in its dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child);

// The input panel: a desktop has a keyboard, so these do nothing.
constexpr int kSipRequestUp = 0;    // SIP_UP
constexpr int kSipRequestDown = 1;  // SIP_DOWN
bool SipPreference(HWND window, int request);

// The shell's activation record and its WM_SETTINGCHANGE handling, which has
// nothing to adjust on a desktop.
struct ActivateInfo {
  DWORD cbSize = sizeof(ActivateInfo);
  HWND hwndLastFocus = nullptr;
  UINT flags = 0;
};
bool HandleSettingChange(HWND window, WPARAM wParam, LPARAM lParam, ActivateInfo* info);

// Brings an existing window to the front. The handheld sets the handle's
// lowest bit to bring its owned windows along; desktop Windows does not know
// that form, so the handle is passed unchanged.
void BringToFront(HWND window);

}  // namespace pocket
