#pragma once
#include <cstdio>
#include <memory>
#include <string>

// Files by wide-character path: _wfopen on Windows, the UTF-8 form of the
// path elsewhere.
struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// mode is a stdio mode such as "rb" or "wb".
UniqueFile OpenFile(const std::wstring& path, const char* mode);
bool FileExists(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
// Replaces target by source in one step; false leaves target as it was.
bool ReplaceFileWith(const std::wstring& source, const std::wstring& target);

// UTF-8 of a wide text (UTF-16 or UTF-32 code units) and back.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
