#pragma once
// String ids, generated from the one string table.
// NOLINTNEXTLINE(bugprone-macro-parentheses): symbol is a name being declared
#define STRING_ENTRY(id, symbol, text) enum { symbol = id };
#include "resources/string_table.def"
#undef STRING_ENTRY
