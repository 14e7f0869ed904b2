#include <sys/stat.h>

#include <cstdio>

#include "engine/file_io.h"

UniqueFile OpenFile(const std::wstring& path, const char* mode) {
  if (path.empty()) return nullptr;
  return UniqueFile(std::fopen(ToUtf8(path).c_str(), mode));
}

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && ::stat(ToUtf8(path).c_str(), &info) == 0;
}

bool RemoveFile(const std::wstring& path) { return std::remove(ToUtf8(path).c_str()) == 0; }

bool ReplaceFileWith(const std::wstring& source, const std::wstring& target) {
  return std::rename(ToUtf8(source).c_str(), ToUtf8(target).c_str()) == 0;
}
