// The portable part of the file seam: reading a whole input and naming errors.
#include <cerrno>
#include <cstring>

#include "engine/file_io.h"

std::string FileErrorText(int error) {
  switch (error) {
    case kFileIsReadOnly:
      return "the file is read-only";
    case kFileIsNotRegular:
      return "not a regular file";
    case kFileNameIsEmpty:
      return "no file name given";
    case kFileIsNotBitmap:
      return "not a bitmap picture that this program opens";
    default:
      return std::strerror(error != 0 ? error : EIO);
  }
}

namespace {

// Whether the bytes read so far can still begin one of the prefixes (or all
// of it when `complete`); no prefixes accept anything.
bool MayBegin(const std::vector<unsigned char>& read,
              std::initializer_list<std::string_view> prefixes, bool complete) {
  if (prefixes.size() == 0) return true;
  for (const std::string_view prefix : prefixes) {
    if (complete && read.size() < prefix.size()) continue;
    const std::size_t compared = read.size() < prefix.size() ? read.size() : prefix.size();
    if (std::memcmp(read.data(), prefix.data(), compared) == 0) return true;
  }
  return false;
}

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::size_t limit, std::vector<unsigned char>* bytes,
                   std::initializer_list<std::string_view> prefixes, int refusal) {
  if (path.empty()) {
    errno = kFileNameIsEmpty;
    return false;
  }
  errno = 0;
  UniqueFile file = OpenFile(path, "rb");
  if (!file) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  unsigned long long known = 0;
  const bool sized = RegularFileSize(file.get(), &known);
  if (sized && known > limit) {
    errno = EFBIG;
    return false;
  }
  // Pages of the reservation become resident only as the bytes arrive.
  std::vector<unsigned char> read;
  read.reserve(sized ? static_cast<std::size_t>(known) : limit);
  unsigned char chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    if (got > limit - read.size()) {
      errno = EFBIG;
      return false;
    }
    read.insert(read.end(), chunk, chunk + got);
    // Refused at its first bytes, before an endless or huge input is read on.
    if (!MayBegin(read, prefixes, false)) {
      errno = refusal;
      return false;
    }
  }
  if (std::ferror(file.get())) {
    if (errno == 0) errno = EIO;
    return false;
  }
  if (!MayBegin(read, prefixes, true)) {
    errno = refusal;
    return false;
  }
  *bytes = std::move(read);
  return true;
}
