#pragma once
#include <cstddef>

#include "resources/string_ids.h"

// Text of a string-table entry, or nullptr when the id is not in the table.
const wchar_t* LoadStringText(int id);

// Copies the entry into buffer (capacity in characters, terminator included),
// truncating like LoadString; returns the number of characters copied, 0 when
// the id is unknown (buffer then holds the empty text).
int LoadStringInto(int id, wchar_t* buffer, int capacity);
