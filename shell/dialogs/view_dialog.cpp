/*
 * Fills a dialog with the corners of the current fractal's view and, when a button closes it,
 * applies the typed corners or the default view. OnInitDialog writes the four boxes and
 * ApplyTypedView reads them back on Ok. The buttons handled in OnCommand end the dialog with their
 * own id, which becomes RunViewDialog's result. Without a current fractal the boxes are left
 * unfilled and the buttons only close the dialog.
 */
#include "shell/dialogs/view_dialog.h"

#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/dialogs/dialog_text.h"
#include "shell/dialogs/modal_dialog.h"

namespace {

constexpr char kCornerFormat[] = "%lf";

INT_PTR OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  if (App().currentFractal) {
    const ViewWindow& view = App().currentFractal->view;
    SetItemDouble(dialog, IDC_VIEW_XMIN, kCornerFormat, view.xmin);
    SetItemDouble(dialog, IDC_VIEW_XMAX, kCornerFormat, view.xmax);
    SetItemDouble(dialog, IDC_VIEW_YMIN, kCornerFormat, view.ymin);
    SetItemDouble(dialog, IDC_VIEW_YMAX, kCornerFormat, view.ymax);
  }
  pocket::SipPreference(dialog, pocket::kSipRequestUp);
  return TRUE;  // the system sets the focus
}

// A box that holds no number keeps that corner of the current view.
void ApplyTypedView(HWND dialog, Fractal& fractal) {
  double xmin = fractal.view.xmin;
  double xmax = fractal.view.xmax;
  double ymin = fractal.view.ymin;
  double ymax = fractal.view.ymax;
  ReadItemDouble(dialog, IDC_VIEW_XMIN, &xmin);
  ReadItemDouble(dialog, IDC_VIEW_XMAX, &xmax);
  ReadItemDouble(dialog, IDC_VIEW_YMIN, &ymin);
  ReadItemDouble(dialog, IDC_VIEW_YMAX, &ymax);
  // The calculation stops before the view changes under it, and the history is pushed before
  // SetCorners, while the view still holds the old corners.
  fractal.StopCalculation();
  fractal.PushZoomHistory();
  // SetCorners takes both minimum corners first, unlike the reading order above.
  fractal.view.SetCorners(xmin, ymin, xmax, ymax);
  fractal.StartCalculation();
}

INT_PTR OnCommand(HWND dialog, UINT command) {
  Fractal* fractal = App().currentFractal.get();
  switch (command) {
    case IDOK:
      if (fractal != nullptr) ApplyTypedView(dialog, *fractal);
      break;
    case IDCANCEL:
      break;
    case IDC_VIEW_DEFAULT:
      // Records the current view in the history itself, and restarts.
      if (fractal != nullptr) fractal->SetDefaultView();
      break;
    default:
      return FALSE;
  }
  CloseDialog(dialog, command);
  return TRUE;
}

INT_PTR CALLBACK ViewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunViewDialog(HWND owner) { return RunModalDialog(owner, IDD_VIEW, ViewDlgProc); }
