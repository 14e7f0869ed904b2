#include "shell/dialogs/options_dialog.h"

#include "engine/view_window.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/dialogs/dialog_text.h"
#include "shell/dialogs/modal_dialog.h"

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kSecondsPerMillisecond = 0.001;

WPARAM CheckState(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

INT_PTR OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  if (const Fractal* fractal = App().currentFractal.get()) {
    SendDlgItemMessageW(dialog, IDC_OPTIONS_ALARM, BM_SETCHECK, CheckState(fractal->alarm.load()),
                        0);
    SendDlgItemMessageW(dialog, IDC_OPTIONS_ANIM_ZOOM, BM_SETCHECK, CheckState(fractal->animZoom),
                        0);
    // A stored delay of 2500 appears as 2.5.
    SetItemDouble(dialog, IDC_OPTIONS_DELAY, "%lg",
                  fractal->slideshowDelay * kSecondsPerMillisecond);
  }
  return TRUE;
}

// The delay typed in seconds as milliseconds, truncated toward zero. False
// (the delay stays) when that is not above 0 or does not fit a 32-bit
// integer, whose conversion would not be defined.
bool DelayFromSeconds(double seconds, int* milliseconds) {
  int truncated = 0;
  // The test is made after truncation: 2.5 seconds gives 2500, while 0.0004 becomes 0.4, truncates
  // to 0 and is refused.
  if (!TruncateToInt(seconds * kMillisecondsPerSecond, &truncated) || truncated <= 0) return false;
  *milliseconds = truncated;
  return true;
}

void ApplyOptions(HWND dialog, Fractal& fractal) {
  fractal.alarm = IsChecked(dialog, IDC_OPTIONS_ALARM);
  fractal.animZoom = IsChecked(dialog, IDC_OPTIONS_ANIM_ZOOM);
  double seconds = 0;
  int milliseconds = 0;
  // A box without a number fails the first call and an unusable delay the second. Either way the
  // old delay stays, while the two check boxes above have already been applied.
  if (ReadItemDouble(dialog, IDC_OPTIONS_DELAY, &seconds) &&
      DelayFromSeconds(seconds, &milliseconds)) {
    fractal.slideshowDelay = milliseconds;
  }
}

BOOL OnCommand(HWND dialog, WORD command) {
  return OnClosingButtons(dialog, command, App().currentFractal.get(), ApplyOptions);
}

}  // namespace

INT_PTR RunOptionsDialog(HWND owner) {
  return RunModalDialog(owner, IDD_OPTIONS, StartAndCommandsProc<OnInitDialog, OnCommand>);
}
