#pragma once
#include <windows.h>

// What every dialog of the program does alike: built from its template with
// the main window as owner, full-screen with the program's own OK button, the
// input panel lowered on closing.

// Runs dialog template `templateId` modally; the result is EndDialog's value.
INT_PTR RunModalDialog(HWND owner, int templateId, DLGPROC procedure);
// Full-screen, done button sending IDOK, input panel lowered.
void InitFullScreenDialog(HWND dialog);
// Lowers the input panel and ends the dialog with `result`.
void CloseDialog(HWND dialog, INT_PTR result);

// Ok, Default and Cancel of a parameters dialog, each closing it with its
// own id: Ok first has `apply` read the dialog into the fractal, Default
// sets the type's defaults without showing them. False for other commands.
// A missing fractal changes nothing.
template <typename FractalType>
BOOL OnParameterButtons(HWND dialog, WORD command, WORD defaultButton, FractalType* fractal,
                        void (*apply)(HWND dialog, FractalType& fractal)) {
  if (command == IDOK) {
    if (fractal != nullptr) apply(dialog, *fractal);
  } else if (command == defaultButton) {
    if (fractal != nullptr) fractal->SetDefaultParameters();
  } else if (command != IDCANCEL) {
    return FALSE;
  }
  CloseDialog(dialog, command);
  return TRUE;
}
