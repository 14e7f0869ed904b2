#include "shell/dialogs/orbit_parameters_dialog.h"

#include <climits>
#include <string>

#include "engine/fractal_type_id.h"
#include "engine/number_text.h"
#include "orbit/orbit_fractal.h"
#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "shell/app_globals.h"
#include "shell/dialogs/dialog_text.h"
#include "shell/dialogs/modal_dialog.h"
#include "shell/pocket_shell.h"

namespace {

// One parameter row: its label and its edit.
struct ParameterRow {
  int label;
  int edit;
};
constexpr ParameterRow kRows[] = {
    {IDC_ORBIT_LABEL_A, IDC_ORBIT_A},
    {IDC_ORBIT_LABEL_B, IDC_ORBIT_B},
    {IDC_ORBIT_LABEL_C, IDC_ORBIT_C},
};
constexpr int kRowCount = 3;

// What a row shows for a type: the template's label, a parameter the type
// does not use ("---", edit disabled), or a label from the string table.
constexpr UINT kTemplateLabel = 0;
constexpr UINT kUnusedRow = 1;
constexpr wchar_t kUnusedLabel[] = L"---";

struct OrbitLayout {
  int typeId;
  UINT rows[kRowCount];
};
// The types not listed use all three rows under the template's labels.
constexpr OrbitLayout kLayouts[] = {
    {kMartinId, {kTemplateLabel, kUnusedRow, kUnusedRow}},
    {kHenonId, {kTemplateLabel, kTemplateLabel, kUnusedRow}},
    {kGingerbreadmanId, {IDS_LABEL_X0, IDS_LABEL_Y0, kUnusedRow}},
};

OrbitFractal* CurrentOrbitFractal() {
  return dynamic_cast<OrbitFractal*>(App().currentFractal.get());
}

void ApplyLayout(HWND dialog, int typeId) {
  for (const OrbitLayout& layout : kLayouts) {
    if (layout.typeId != typeId) continue;
    for (int i = 0; i < kRowCount; ++i) {
      const UINT use = layout.rows[i];
      if (use == kUnusedRow) {
        EnableWindow(GetDlgItem(dialog, kRows[i].edit), FALSE);
        SetDlgItemTextW(dialog, kRows[i].label, kUnusedLabel);
      } else if (use != kTemplateLabel) {
        SetItemString(dialog, kRows[i].label, use);
      }
    }
  }
}

// As _wtol reads it: the leading decimal integer, 0 when the text holds none.
// A number beyond int is held at the nearest int (the box keeps it to 79
// characters, so it always reads as a finite double).
int ReadPointsPerColor(HWND dialog) {
  wchar_t text[kDialogTextCapacity] = {};
  GetDlgItemTextW(dialog, IDC_ORBIT_POINTS_PER_COLOR, text, kDialogTextCapacity);
  const std::string ascii = NarrowAscii(text);
  int count = 0;
  if (NumberScanner(ascii).Int(&count)) return count;
  double value = 0;
  if (!NumberScanner(ascii).Double(&value)) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return 0;  // digits only after the point, as in ".5"
}

BOOL OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  OrbitFractal* fractal = CurrentOrbitFractal();
  if (fractal == nullptr) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  ApplyLayout(dialog, fractal->typeId);
  // Disabled edits show their value too.
  SetItemDouble(dialog, IDC_ORBIT_A, "%lg", fractal->a);
  SetItemDouble(dialog, IDC_ORBIT_B, "%lg", fractal->b);
  SetItemDouble(dialog, IDC_ORBIT_C, "%lg", fractal->c);
  SetItemInt(dialog, IDC_ORBIT_POINTS_PER_COLOR, fractal->GetPointsPerColor());
  CheckDlgButton(dialog, IDC_ORBIT_RANDOM_COLOR,
                 fractal->randomColor.load() ? BST_CHECKED : BST_UNCHECKED);
  pocket::SipPreference(dialog, pocket::kSipRequestUp);
  return TRUE;
}

void ApplyParameters(HWND dialog, OrbitFractal& fractal) {
  // A box that holds no number keeps that parameter as it is.
  OrbitParameters p = fractal.Parameters();
  ReadItemDouble(dialog, IDC_ORBIT_A, &p.a);
  ReadItemDouble(dialog, IDC_ORBIT_B, &p.b);
  ReadItemDouble(dialog, IDC_ORBIT_C, &p.c);
  p.pointsPerColor = static_cast<unsigned>(ReadPointsPerColor(dialog));
  p.randomColor = IsDlgButtonChecked(dialog, IDC_ORBIT_RANDOM_COLOR) == BST_CHECKED ? 1u : 0u;
  fractal.SetParameters(p);  // stops, applies the type's rules, restarts
}

BOOL OnCommand(HWND dialog, WORD command) {
  OrbitFractal* fractal = CurrentOrbitFractal();
  return OnParameterButtons(dialog, command, IDC_ORBIT_DEFAULT, fractal, ApplyParameters);
}

}  // namespace

INT_PTR RunOrbitParametersDialog(HWND owner) {
  return RunModalDialog(owner, IDD_ORBIT_PARAMETERS, StartAndCommandsProc<OnInitDialog, OnCommand>);
}
