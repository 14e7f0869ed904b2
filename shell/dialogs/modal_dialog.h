#pragma once
#include <windows.h>

#include <type_traits>

// What every dialog of the program does alike: built from its template with
// the main window as owner, full-screen with the program's own OK button, the
// input panel lowered on closing.

// Runs dialog template `templateId` modally; the result is EndDialog's value.
INT_PTR RunModalDialog(HWND owner, int templateId, DLGPROC procedure);
// Full-screen, done button sending IDOK, input panel lowered.
void InitFullScreenDialog(HWND dialog);
// Lowers the input panel and ends the dialog with `result`.
void CloseDialog(HWND dialog, INT_PTR result);

// Ok, Cancel and, when `reset` is given, a Default button `defaultButton`, each
// closing the dialog with its own id: Ok first has `apply` read the dialog into
// the fractal, Default calls `reset` on it. False for other commands. A missing
// fractal changes nothing.
template <typename FractalType>
BOOL OnClosingButtons(HWND dialog, WORD command, FractalType* fractal,
                      void (*apply)(HWND dialog, FractalType& fractal), WORD defaultButton = 0,
                      void (std::type_identity_t<FractalType>::*reset)() = nullptr) {
  if (command == IDOK) {
    if (fractal != nullptr) apply(dialog, *fractal);
  } else if (reset != nullptr && command == defaultButton) {
    if (fractal != nullptr) (fractal->*reset)();
  } else if (command != IDCANCEL) {
    return FALSE;
  }
  CloseDialog(dialog, command);
  return TRUE;
}

// Ok, Default and Cancel of a parameters dialog: Default sets the type's
// defaults without showing them.
template <typename FractalType>
BOOL OnParameterButtons(HWND dialog, WORD command, WORD defaultButton, FractalType* fractal,
                        void (*apply)(HWND dialog, FractalType& fractal)) {
  return OnClosingButtons(dialog, command, fractal, apply, defaultButton,
                          &FractalType::SetDefaultParameters);
}

// The procedure of a dialog that handles its start, its commands and, when
// `timer` is given, its timer.
template <auto init, auto command, auto timer = nullptr>
INT_PTR CALLBACK StartAndCommandsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return init(dialog);
    case WM_COMMAND:
      return command(dialog, LOWORD(wParam));
    case WM_TIMER:
      if constexpr (!std::is_null_pointer_v<decltype(timer)>) timer(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}
