/*
 * Shows a modal, full-screen about box that closes with IDOK. When Windows asks how to draw the
 * static controls, two of them get a text colour of their own and the rest keep the default.
 */
#include "shell/dialogs/about_dialog.h"

#include "resources/resource_ids.h"
#include "shell/dialogs/modal_dialog.h"

namespace {

constexpr COLORREF kVersionColor = RGB(0, 0, 255);
constexpr COLORREF kFreewareColor = RGB(255, 0, 0);

INT_PTR OnCtlColorStatic(HDC dc, HWND control) {
  COLORREF color = 0;
  switch (GetDlgCtrlID(control)) {
    case IDC_ABOUT_VERSION:
      color = kVersionColor;
      break;
    case IDC_ABOUT_FREEWARE:
      color = kFreewareColor;
      break;
    default:
      return FALSE;  // default colours
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  // The returned brush paints the control's background, which the transparent mode above leaves
  // visible behind the letters. It is a stock object, so nobody has to delete it.
  return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitFullScreenDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunAboutDialog(HWND owner) { return RunModalDialog(owner, IDD_ABOUT, AboutDlgProc); }
