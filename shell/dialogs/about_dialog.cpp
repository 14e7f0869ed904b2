#include "shell/dialogs/about_dialog.h"

#include "resources/resource_ids.h"
#include "shell/dialogs/modal_dialog.h"
#include "shell/pocket_shell.h"

namespace {

constexpr COLORREF kVersionColor = RGB(0, 0, 255);
constexpr COLORREF kFreewareColor = RGB(255, 0, 0);

// The dialog is white, as the handheld's are, and so is every text's
// background; the version and "Freeware!" lines have colours of their own.
INT_PTR OnCtlColorStatic(HDC dc, HWND control) {
  SetBkMode(dc, TRANSPARENT);
  switch (GetDlgCtrlID(control)) {
    case IDC_ABOUT_VERSION:
      SetTextColor(dc, kVersionColor);
      break;
    case IDC_ABOUT_FREEWARE:
      SetTextColor(dc, kFreewareColor);
      break;
    default:
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      break;
  }
  return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

// The template centres its lines on its own width, which the full-screen
// dialog does not keep: each of them is centred on the dialog's real width.
void CentreContent(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (pocket::IsTopBarControl(child)) continue;
    const RECT rect = pocket::ChildRect(dialog, child);
    const int width = rect.right - rect.left;
    SetWindowPos(child, nullptr, (client.right - width) / 2, rect.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitFullScreenDialog(dialog);
      CentreContent(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunAboutDialog(HWND owner) { return RunModalDialog(owner, IDD_ABOUT, AboutDlgProc); }
