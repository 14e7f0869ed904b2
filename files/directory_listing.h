#pragma once
#include <string>
#include <vector>

// Listing a folder by a search pattern such as "C:\Pictures\Julia*.bmp", the
// way FindFirstFileW does on Windows: the last component holds '*' and '?'
// and is matched without regard to letter case. Natively '/' also separates
// folders.

bool IsPathSeparator(wchar_t c);
// The separator used when a path is put together.
wchar_t PathSeparator();
// Index of the last separator of path, or npos.
std::size_t LastSeparator(const std::wstring& path);

// Names, without folder, of the regular files that pattern matches, in the
// platform's listing order; at most maxCount of them. Empty when the folder
// cannot be read.
std::vector<std::wstring> ListMatchingFiles(const std::wstring& pattern, int maxCount);
// Whether anything, file or folder, matches pattern (FindFirstFileW succeeds).
bool AnyEntryMatches(const std::wstring& pattern);

// Case-insensitive match of a name against a pattern of '*' and '?'.
bool MatchesNamePattern(const std::wstring& pattern, const std::wstring& name);
