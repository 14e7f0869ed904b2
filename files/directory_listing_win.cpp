/*
 * Searches through FindFirstFileW, which does the wildcard matching itself, with a handle object
 * that fetches the first entry on construction and closes the search on destruction.
 */
#include <windows.h>

#include "files/directory_listing.h"

namespace {

// The search handle, closed on every way out.
class FindHandle {
 public:
  FindHandle(const std::wstring& pattern, WIN32_FIND_DATAW* data)
      : handle_(FindFirstFileW(pattern.c_str(), data)) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW* data) { return FindNextFileW(handle_, data) != 0; }

 private:
  HANDLE handle_;
};

}  // namespace

std::vector<std::wstring> ListMatchingFiles(const std::wstring& pattern, int maxCount) {
  std::vector<std::wstring> names;
  // An empty pattern is answered here, before any search is opened.
  if (maxCount <= 0 || pattern.empty()) return names;
  WIN32_FIND_DATAW data{};
  FindHandle find(pattern, &data);
  if (!find.Found()) return names;
  do {
    // In a do-while loop continue jumps to the condition, so find.Next still runs and a folder is
    // neither listed nor counted.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    data.cFileName[MAX_PATH - 1] = L'\0';
    names.emplace_back(data.cFileName);
  } while (static_cast<int>(names.size()) < maxCount && find.Next(&data));
  return names;
}

bool AnyEntryMatches(const std::wstring& pattern) {
  if (pattern.empty()) return false;
  WIN32_FIND_DATAW data{};
  FindHandle find(pattern, &data);
  return find.Found();
}
