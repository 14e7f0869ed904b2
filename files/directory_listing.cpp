/*
 * Splits paths at either kind of separator on both platforms and matches file names against
 * wildcard patterns in one loop that needs no recursion and no file access.
 */
#include "files/directory_listing.h"

#include <cwctype>

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t PathSeparator() {
#ifdef _WIN32
  return L'\\';
#else
  return L'/';
#endif
}

std::size_t LastSeparator(const std::wstring& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::wstring::npos;
}

namespace {
bool SameLetter(wchar_t a, wchar_t b) {
  return a == b ||
         std::towupper(static_cast<std::wint_t>(a)) == std::towupper(static_cast<std::wint_t>(b));
}
}  // namespace

bool MatchesNamePattern(const std::wstring& pattern, const std::wstring& name) {
  // Greedy match with one back-track point: the last '*' seen.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring::npos) {
      // Give the last star one more character and retry behind it: with "*ab" against "aab", b
      // fails at index 1, so resume becomes 1 and "ab" matches from there.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}
