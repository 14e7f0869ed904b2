#pragma once
// String ids, generated from the one string table.
#define STRING_ENTRY(id, symbol, text) enum { symbol = id };
#include "resources/string_table.def"
#undef STRING_ENTRY
