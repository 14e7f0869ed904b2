/*
 * Shows the four corners of the current fractal's view in a modal dialog and applies what the user
 * typed. OnInitDialog fills the boxes; OnCommand hands the buttons to OnClosingButtons, with
 * ApplyTypedView for the typed corners and SetDefaultView for the default.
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
  // The calculation stops before the view changes, so it never runs on a half-changed rectangle.
  // The history entry must come before SetCorners, or it would record the new view instead of the
  // one being left.
  fractal.StopCalculation();
  fractal.PushZoomHistory();
  // SetCorners takes both minima first, unlike the reading order above.
  fractal.view.SetCorners(xmin, ymin, xmax, ymax);
  fractal.StartCalculation();
}

BOOL OnCommand(HWND dialog, WORD command) {
  // Default records the current view in the history itself, and restarts.
  return OnClosingButtons(dialog, command, App().currentFractal.get(), ApplyTypedView,
                          IDC_VIEW_DEFAULT, &Fractal::SetDefaultView);
}

}  // namespace

INT_PTR RunViewDialog(HWND owner) {
  return RunModalDialog(owner, IDD_VIEW, StartAndCommandsProc<OnInitDialog, OnCommand>);
}
