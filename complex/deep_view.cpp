/*
 * Validates decimal text in one left-to-right scan: the helpers advance a shared index past what
 * they accept, and leftover characters mean rejection.
 */
#include "complex/deep_view.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from *i on; returns how many.
std::size_t SkipDigits(const std::string& text, std::size_t* i) {
  const std::size_t start = *i;
  while (*i < text.size() && IsDigit(text[*i])) ++*i;
  return *i - start;
}

void SkipSign(const std::string& text, std::size_t* i) {
  if (*i < text.size() && (text[*i] == '+' || text[*i] == '-')) ++*i;
}

}  // namespace

bool IsDecimalText(const std::string& text) {
  std::size_t i = 0;
  SkipSign(text, &i);
  std::size_t digits = SkipDigits(text, &i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += SkipDigits(text, &i);
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
  // fail.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    SkipSign(text, &i);
    if (SkipDigits(text, &i) == 0) return false;
  }
  return i == text.size();
}

bool SplitDecimalPair(const std::string& text, std::string* re, std::string* im) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  *re = text.substr(0, comma);
  *im = text.substr(comma + 1);
  // Only the first comma splits: "1,2,3" leaves "2,3", which fails here, with both outputs already
  // overwritten.
  return IsDecimalText(*re) && IsDecimalText(*im);
}
