/*
 * Lets the user pick a fractal type by name and hands its id back through EndDialog; the current
 * fractal itself is not changed here. The list box holds nothing but names, so SelectedType goes
 * from the selected entry's text to the type's record, both to show a description and to answer
 * Ok. Initialisation selects the current fractal's type and posts a selection change to itself,
 * which brings up the first description.
 */
#include "shell/dialogs/fractal_type_dialog.h"

#include <string>

#include "engine/fractal_type_id.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/dialogs/modal_dialog.h"
#include "types/fractal_types.h"

namespace {

constexpr int kNameCapacity = 80;
constexpr int kDescriptionCapacity = 256;  // 255 characters and the terminator
// Ok with nothing selected.
constexpr INT_PTR kNoSelectionType = kHopalongId;

// The list's entries and the names TypeNamed compares them with both come from here, so a name cut
// at 79 characters would still match its own entry.
std::wstring TypeName(const FractalTypeInfo& info) {
  wchar_t text[kNameCapacity] = {};
  LoadStringW(App().instance, static_cast<UINT>(info.nameStringId), text, kNameCapacity);
  return text;
}

// The list sorts its entries, so a type is found by its name, never by its
// position; the comparison is exact, as the constructors load the names.
const FractalTypeInfo* TypeNamed(const std::wstring& name) {
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    if (TypeName(info) == name) return &info;
  }
  return nullptr;
}

std::wstring EntryText(HWND list, LRESULT index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return std::wstring();
  // LB_GETTEXT also writes a terminator, so the buffer is one character longer than the text. The
  // resize below drops it again, since a null counted in the length would make every comparison
  // with a name fail.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// nullptr when nothing is selected.
const FractalTypeInfo* SelectedType(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_TYPE_LIST);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return nullptr;
  return TypeNamed(EntryText(list, selected));
}

BOOL OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  HWND list = GetDlgItem(dialog, IDC_TYPE_LIST);
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    const std::wstring name = TypeName(info);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  const Fractal* current = App().currentFractal.get();
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // Without a current fractal, or when no entry equals its type name, nothing is selected, and Ok
  // returns kNoSelectionType unless the user picks an entry.
  for (LRESULT i = 0; current != nullptr && i < count; ++i) {
    if (EntryText(list, i) == current->typeName) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  // Shows the selection's description as soon as the dialog runs.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  return TRUE;
}

void ShowDescription(HWND dialog) {
  const FractalTypeInfo* type = SelectedType(dialog);
  if (type == nullptr) return;  // the description stays as it was
  wchar_t text[kDescriptionCapacity] = {};
  LoadStringW(App().instance, static_cast<UINT>(type->descriptionStringId), text,
              kDescriptionCapacity);
  SetDlgItemTextW(dialog, IDC_TYPE_DESCRIPTION, text);
}

BOOL OnCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  // The notification code alone is not enough: LBN_SELCHANGE is 1, and a command from an
  // accelerator key has 1 in its high word too.
  if (HIWORD(wParam) == LBN_SELCHANGE &&
      reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_TYPE_LIST)) {
    ShowDescription(dialog);
    return TRUE;
  }
  switch (LOWORD(wParam)) {
    case IDOK: {
      const FractalTypeInfo* type = SelectedType(dialog);
      EndDialog(dialog, type != nullptr ? type->typeId : kNoSelectionType);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK FractalTypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, wParam, lParam);
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunFractalTypeDialog(HWND owner) {
  return RunModalDialog(owner, IDD_FRACTAL_TYPE, FractalTypeDlgProc);
}
