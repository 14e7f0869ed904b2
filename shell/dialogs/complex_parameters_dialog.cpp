#include "shell/dialogs/complex_parameters_dialog.h"

#include <commctrl.h>

#include <cstdint>
#include <iterator>

#include "complex/complex_fractal.h"
#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "shell/app_globals.h"
#include "shell/dialogs/dialog_text.h"
#include "shell/dialogs/modal_dialog.h"
#include "shell/pocket_shell.h"

namespace {

// The arrows' range; a typed count outside it is still taken.
constexpr int kMinArrowIterations = 10;
constexpr int kMaxArrowIterations = 10000;
// Each pair is the seconds an arrow has been held and the step from then on: 10 at first, 50 after
// 5 seconds, 100 after 10 and 500 after 20.
constexpr UDACCEL kIterationSteps[] = {{0, 10}, {5, 50}, {10, 100}, {20, 500}};
constexpr int kMinReliefAmount = 0;
constexpr int kMaxReliefAmount = 255;
constexpr UDACCEL kReliefSteps[] = {{0, 1}, {3, 5}};
// In list order, so that an entry's index is its CalcMethod.
constexpr UINT kMethodNames[] = {IDS_METHOD_SIMPLE, IDS_METHOD_RELIEF, IDS_METHOD_TESSERAL};
constexpr int kMethodCount = static_cast<int>(std::size(kMethodNames));

// The cast gives nullptr both when there is no current fractal and when it is of another kind, so
// one check by the caller covers both.
ComplexFractal* CurrentComplexFractal() {
  return dynamic_cast<ComplexFractal*>(App().currentFractal.get());
}

// N is deduced from the array, so the count sent with UDM_SETACCEL matches the table even after
// entries are added.
template <std::size_t N>
void SetUpArrows(HWND dialog, int id, int low, int high, const UDACCEL (&steps)[N]) {
  HWND arrows = GetDlgItem(dialog, id);
  SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
  SendMessageW(arrows, UDM_SETACCEL, N, reinterpret_cast<LPARAM>(steps));
}

// The relief field is in use only with Relief; it shows the stored amount.
void ShowReliefField(HWND dialog, const ComplexFractal& fractal, bool relief) {
  if (relief) {
    SetItemInt(dialog, IDC_COMPLEX_RELIEF, fractal.reliefAmount.load());
  } else {
    SetDlgItemTextW(dialog, IDC_COMPLEX_RELIEF, L"");
  }
  EnableWindow(GetDlgItem(dialog, IDC_COMPLEX_RELIEF), relief ? TRUE : FALSE);
  // Its arrows would otherwise write a number into the unused field.
  EnableWindow(GetDlgItem(dialog, IDC_COMPLEX_RELIEF_SPIN), relief ? TRUE : FALSE);
}

BOOL OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  ComplexFractal* fractal = CurrentComplexFractal();
  if (fractal == nullptr) {
    // Ended during initialisation, the dialog closes without being shown, and its caller gets
    // IDCANCEL.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  SetItemInt(dialog, IDC_COMPLEX_ITERATIONS, fractal->maxIterations);
  SetUpArrows(dialog, IDC_COMPLEX_ITERATIONS_SPIN, kMinArrowIterations, kMaxArrowIterations,
              kIterationSteps);
  SetItemDouble(dialog, IDC_COMPLEX_REAL0, "%lf", fractal->real0);
  SetItemDouble(dialog, IDC_COMPLEX_IMAG0, "%lf", fractal->imag0);

  HWND methods = GetDlgItem(dialog, IDC_COMPLEX_METHOD);
  for (const UINT name : kMethodNames) {
    wchar_t text[kDialogTextCapacity] = {};
    LoadStringW(App().instance, name, text, kDialogTextCapacity);
    SendMessageW(methods, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // Set whatever the method: a field switched to Relief later needs them too.
  SetUpArrows(dialog, IDC_COMPLEX_RELIEF_SPIN, kMinReliefAmount, kMaxReliefAmount, kReliefSteps);
  const int method = fractal->method.load();
  // A stored method other than Relief or Tesseral selects Simple, so the list starts with a valid
  // entry.
  const int entry = method == kRelief || method == kTesseral ? method : kSimple;
  SendMessageW(methods, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  ShowReliefField(dialog, *fractal, entry == kRelief);

  CheckDlgButton(dialog, IDC_COMPLEX_INTEGER,
                 fractal->integerAlgorithm ? BST_CHECKED : BST_UNCHECKED);
  pocket::SipPreference(dialog, pocket::kSipRequestUp);
  return TRUE;
}

void ApplyParameters(HWND dialog, ComplexFractal& fractal) {
  // A box that holds no number keeps that value as it is.
  ComplexParameters p = fractal.Parameters();
  ReadItemInt(dialog, IDC_COMPLEX_ITERATIONS, &p.maxIterations);
  ReadItemDouble(dialog, IDC_COMPLEX_REAL0, &p.real0);
  ReadItemDouble(dialog, IDC_COMPLEX_IMAG0, &p.imag0);
  p.integerAlgorithm = IsDlgButtonChecked(dialog, IDC_COMPLEX_INTEGER) == BST_CHECKED ? 1 : 0;
  const LRESULT entry = SendDlgItemMessageW(dialog, IDC_COMPLEX_METHOD, CB_GETCURSEL, 0, 0);
  if (entry >= 0 && entry < kMethodCount) p.method = static_cast<int>(entry);
  // The amount's field counts only under Relief.
  if (p.method == kRelief) ReadItemInt(dialog, IDC_COMPLEX_RELIEF, &p.reliefAmount);
  fractal.SetParameters(p);
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  ComplexFractal* fractal = CurrentComplexFractal();
  const WORD command = LOWORD(wParam);
  if (command == IDC_COMPLEX_METHOD) {
    // Other notifications of the list, such as gaining the focus, are left unhandled.
    if (HIWORD(wParam) != CBN_SELCHANGE || fractal == nullptr) return FALSE;
    const LRESULT entry = SendDlgItemMessageW(dialog, IDC_COMPLEX_METHOD, CB_GETCURSEL, 0, 0);
    // Only the field follows the new entry here; the fractal's method changes on Ok. The field is
    // refilled from the stored amount, so a number typed before switching away from Relief does
    // not come back.
    ShowReliefField(dialog, *fractal, entry == kRelief);
    return TRUE;
  }
  return OnParameterButtons(dialog, command, IDC_COMPLEX_DEFAULT, fractal, ApplyParameters);
}

INT_PTR CALLBACK ComplexParametersDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunComplexParametersDialog(HWND owner) {
  return RunModalDialog(owner, IDD_COMPLEX_PARAMETERS, ComplexParametersDialog);
}
