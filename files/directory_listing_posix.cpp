/*
 * Walks one folder with the POSIX directory calls and hands the entries whose names fit the
 * pattern to a callback. Both public functions split the pattern into folder and name first and
 * differ only in the callback: one collects regular files up to a limit, the other stops at the
 * first match.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "engine/file_io.h"
#include "files/directory_listing.h"

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

struct SplitPattern {
  std::string folder;  // UTF-8, for the system calls
  std::wstring name;
};

SplitPattern Split(const std::wstring& pattern) {
  const std::size_t cut = LastSeparator(pattern);
  if (cut == std::wstring::npos) return {".", pattern};
  // A separator at index 0 is the root and is kept: "/a*" gives folder "/" and name "a*". Cutting
  // it off would leave an empty folder name, which opendir cannot open.
  const std::wstring folder = cut == 0 ? pattern.substr(0, 1) : pattern.substr(0, cut);
  return {ToNativeBytes(folder), pattern.substr(cut + 1)};
}

// Calls visit(name, utf8Name) for each entry whose name matches, until it returns false.
template <typename Visit>
void ForEachMatch(const SplitPattern& split, Visit visit) {
  if (split.name.empty()) return;
  std::unique_ptr<DIR, DirCloser> dir(opendir(split.folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string utf8 = entry->d_name;
    if (utf8 == "." || utf8 == "..") continue;
    const std::wstring name = FromNativeBytes(utf8);
    if (!MatchesNamePattern(split.name, name)) continue;
    if (!visit(name, utf8)) return;
  }
}

}  // namespace

std::vector<std::wstring> ListMatchingFiles(const std::wstring& pattern, int maxCount) {
  std::vector<std::wstring> names;
  if (maxCount <= 0) return names;
  const SplitPattern split = Split(pattern);
  ForEachMatch(split, [&](const std::wstring& name, const std::string& utf8) {
    struct stat info {};
    const std::string full = split.folder + "/" + utf8;
    // stat follows symbolic links, so a link to a regular file is listed and a dangling one is
    // skipped.
    if (::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    return static_cast<int>(names.size()) < maxCount;
  });
  return names;
}

bool AnyEntryMatches(const std::wstring& pattern) {
  bool found = false;
  ForEachMatch(Split(pattern), [&](const std::wstring&, const std::string&) {
    found = true;
    return false;
  });
  return found;
}
