/*
 * Looks texts up by id in an array built from string_table.def, the list that also yields the id
 * enums. A linear scan returns the first match, and LoadStringInto copies what it finds.
 */
#include "resources/strings.h"

#include <cwchar>

namespace {
struct StringEntry {
  int id;
  const wchar_t* text;
};

constexpr StringEntry kStrings[] = {
#define STRING_ENTRY(id, symbol, text) {id, text},
#include "resources/string_table.def"
#undef STRING_ENTRY
};
}  // namespace

const wchar_t* LoadStringText(int id) {
  for (const StringEntry& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return nullptr;
}

int LoadStringInto(int id, wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  const wchar_t* text = LoadStringText(id);
  if (text == nullptr) {
    buffer[0] = L'\0';
    return 0;
  }
  int count = 0;
  // Stops one short of capacity for the terminator: capacity 4 takes three characters.
  while (count < capacity - 1 && text[count] != L'\0') {
    buffer[count] = text[count];
    ++count;
  }
  buffer[count] = L'\0';
  return count;
}
