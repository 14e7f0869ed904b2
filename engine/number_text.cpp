/*
 * Reads numbers from a text one after another through a cursor. A number scan skips white space,
 * settles which characters belong to the number, converts them and moves the position past them.
 * Double lets DecimalLength choose the span before strtod sees it, while Int and Unsigned share
 * Integer for sign, digits and range. Wide text is narrowed first, so one scanner serves both
 * kinds.
 */
#include "engine/number_text.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of text that is [+-]digits[.digits][e[+-]digits]
// with at least one mantissa digit; 0 when there is none.
std::size_t DecimalLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only with a digit, as strtod reads "1e" as 1.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // j looks ahead and i follows only once a digit is found: "2e+" has length 1, "2e+3" has
    // length 4.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

void NumberScanner::SkipSpace() {
  while (position_ < text_.size() && IsSpace(text_[position_])) ++position_;
}

bool NumberScanner::Double(double* value) {
  SkipSpace();
  const std::string_view rest = text_.substr(position_);
  const std::size_t length = DecimalLength(rest);
  if (length == 0) return false;
  // strtod needs a terminated string; the span holds only sign, digits, '.'
  // and an exponent, so every C library reads it alike.
  const std::string span(rest.substr(0, length));
  const double result = std::strtod(span.c_str(), nullptr);
  // A span such as "1e999" is well formed but converts to infinity, so range is tested after the
  // conversion, before position and value change.
  if (!std::isfinite(result)) return false;
  position_ += length;
  *value = result;
  return true;
}

bool NumberScanner::Integer(unsigned long long limit, bool* negative,
                            unsigned long long* magnitude) {
  SkipSpace();
  std::size_t i = position_;
  *negative = false;
  if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) *negative = text_[i++] == '-';
  if (i >= text_.size() || !IsDigit(text_[i])) return false;
  unsigned long long result = 0;
  for (; i < text_.size() && IsDigit(text_[i]); ++i) {
    // Cannot wrap: result is at most limit here, and both callers pass limits below 2^33, so ten
    // times that plus a digit fits in 64 bits.
    result = result * 10 + static_cast<unsigned>(text_[i] - '0');
    if (result > limit) return false;
  }
  position_ = i;
  *magnitude = result;
  return true;
}

bool NumberScanner::Int(int* value) {
  const std::size_t start = position_;
  bool negative = false;
  unsigned long long magnitude = 0;
  // INT_MIN's magnitude is one more than INT_MAX.
  if (!Integer(static_cast<unsigned long long>(INT_MAX) + 1, &negative, &magnitude)) return false;
  // Only +2147483648 gets here, let through by the wider limit. Integer has already passed its
  // digits, so the position goes back.
  if (!negative && magnitude > static_cast<unsigned long long>(INT_MAX)) {
    position_ = start;
    return false;
  }
  // Negated in 64 bits, because 2147483648 does not fit an int before the sign is applied.
  const long long signedValue = static_cast<long long>(magnitude);
  *value = static_cast<int>(negative ? -signedValue : signedValue);
  return true;
}

bool NumberScanner::Unsigned(unsigned* value) {
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!Integer(UINT_MAX, &negative, &magnitude)) return false;
  const auto result = static_cast<unsigned>(magnitude);
  *value = negative ? 0u - result : result;
  return true;
}

bool NumberScanner::Literal(char c) {
  if (position_ >= text_.size() || text_[position_] != c) return false;
  ++position_;
  return true;
}

std::string NarrowAscii(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const wchar_t c : text) {
    // One char per wide character keeps positions equal in both texts. The unsigned cast sends a
    // negative wchar_t to the replacement too.
    narrow.push_back(static_cast<unsigned long>(c) < 0x80ul ? static_cast<char>(c) : '\x7f');
  }
  return narrow;
}

// Text after the number is ignored: "1.5x" gives 1.5 and true.
bool ScanDouble(std::wstring_view text, double* value) {
  const std::string narrow = NarrowAscii(text);
  return NumberScanner(narrow).Double(value);
}

bool ScanInt(std::wstring_view text, int* value) {
  const std::string narrow = NarrowAscii(text);
  return NumberScanner(narrow).Int(value);
}
