#include "shell/dialogs/dialog_text.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace {

// The whole text, however long: a corner shown in full (1e78 in "%lf") must
// read back as the same number, not as its first 79 characters.
std::wstring ItemText(HWND dialog, int id) {
  const int length = GetWindowTextLengthW(GetDlgItem(dialog, id));
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
  const UINT copied = GetDlgItemTextW(dialog, id, text.data(), length + 1);
  return std::wstring(text.data(), copied);
}

void SetItemAscii(HWND dialog, int id, const std::vector<char>& ascii) {
  const std::wstring wide(ascii.begin(), ascii.end() - 1);
  SetDlgItemTextW(dialog, id, wide.c_str());
}

}  // namespace

bool ReadItemDouble(HWND dialog, int id, double* value) {
  return ScanDouble(ItemText(dialog, id), value);
}

bool ReadItemInt(HWND dialog, int id, int* value) { return ScanInt(ItemText(dialog, id), value); }

// The format is the caller's, checked at each call through the declaration's
// format attribute; here it can only be passed on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void SetItemDouble(HWND dialog, int id, const char* format, double value) {
  // Formatted in the C locale's ASCII, like the parameter texts, then widened.
  const int length = std::snprintf(nullptr, 0, format, value);
  if (length < 0) return;
  std::vector<char> ascii(static_cast<std::size_t>(length) + 1);
  std::snprintf(ascii.data(), ascii.size(), format, value);
  SetItemAscii(dialog, id, ascii);
}
#pragma GCC diagnostic pop

void SetItemInt(HWND dialog, int id, int value) {
  std::vector<char> ascii(16);
  std::snprintf(ascii.data(), ascii.size(), "%d", value);
  ascii.resize(std::char_traits<char>::length(ascii.data()) + 1);
  SetItemAscii(dialog, id, ascii);
}

void SetItemString(HWND dialog, int id, UINT stringId) {
  wchar_t text[kDialogTextCapacity] = {};
  LoadStringW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), stringId,
              text, kDialogTextCapacity);
  SetDlgItemTextW(dialog, id, text);
}
