#include <windows.h>

#include <cstdio>

#include "engine/file_io.h"

UniqueFile OpenFile(const std::wstring& path, const char* mode) {
  if (path.empty()) return nullptr;
  std::wstring wideMode;
  for (const char* m = mode; *m != '\0'; ++m) wideMode.push_back(static_cast<wchar_t>(*m));
  return UniqueFile(_wfopen(path.c_str(), wideMode.c_str()));
}

bool FileExists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

bool ReplaceFileWith(const std::wstring& source, const std::wstring& target) {
  return MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
