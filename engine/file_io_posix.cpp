/*
 * Saves a file by writing a temporary in the target's folder and renaming it over the target, so
 * that the old contents stay until the new ones are complete. ReplaceFileContents follows links,
 * checks the target, then runs CreateTemporary, WriteAllTo and FinishTemporary in that order. The
 * list of unfinished temporaries and the abandoned flag are shared under one mutex, through which
 * AbandonSaves stops saves in other threads. A failed save returns false with the reason in errno,
 * so errno is kept across the cleanup calls.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/file_io.h"
#include "engine/save_temporaries.h"

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Keeps the slash, so that a name can be appended as it is: a/b.jpg gives a/, and b.jpg gives an
// empty string, the current folder.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The file a path names once its symbolic links are followed; it need not exist.
bool FollowLinks(std::string path, std::string* target) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    // A failed lstat ends the walk too; ReplaceFileContents then tells a missing file from other
    // errors by its own stat.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return false;
    const std::string named(link, static_cast<std::size_t>(length));
    if (named[0] == '/') {
      path = named;
    } else {
      // A relative link counts from the link's own folder: /a/b pointing to ../c becomes /a/../c.
      path = FolderOf(path);
      path += named;
    }
  }
  errno = ELOOP;
  return false;
}

mode_t CurrentUmask() {
  // The umask can be read only by setting it, hence the second call.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool WriteAllTo(int fd, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

using Temporaries = SaveTemporaries<std::string>;

int CreateTemporary(std::string* path) {
  Temporaries& t = Temporaries::Get();
  // Held over creation and listing, so that AbandonSaves cannot run between them and miss a file.
  const std::lock_guard<std::mutex> lock(t.mutex);
  if (t.abandoned) {
    errno = EINTR;
    return -1;
  }
  const int fd = ::mkstemp(path->data());
  if (fd >= 0) t.paths.push_back(*path);
  return fd;
}

// Renamed over the target, or removed when ok is false or the saves were abandoned.
bool FinishTemporary(const std::string& temporary, const std::string& target, bool ok) {
  Temporaries& t = Temporaries::Get();
  const std::lock_guard<std::mutex> lock(t.mutex);
  if (ok && t.abandoned) {
    errno = EINTR;
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  // Taken before unlink, which may overwrite errno; when ok came in false, it is the caller's
  // reason.
  const int reason = errno;
  if (!ok) ::unlink(temporary.c_str());
  t.Forget(temporary);
  errno = reason;
  return ok;
}

}  // namespace

void AbandonSaves() {
  Temporaries& t = Temporaries::Get();
  const std::lock_guard<std::mutex> lock(t.mutex);
  t.abandoned = true;
  for (const std::string& path : t.paths) ::unlink(path.c_str());
  t.paths.clear();
}

UniqueFile OpenFile(const std::wstring& path, const char* mode) {
  if (path.empty()) return nullptr;
  return UniqueFile(std::fopen(ToNativeBytes(path).c_str(), mode));
}

bool RegularFileSize(std::FILE* file, unsigned long long* size) {
  struct stat info {};
  if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<unsigned long long>(info.st_size);
  return true;
}

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && ::stat(ToNativeBytes(path).c_str(), &info) == 0;
}

bool RemoveFile(const std::wstring& path) { return std::remove(ToNativeBytes(path).c_str()) == 0; }

bool ReplaceFileContents(const std::wstring& path, const unsigned char* bytes, std::size_t size,
                         Durability durability) {
  if (path.empty()) {
    errno = kFileNameIsEmpty;
    return false;
  }
  std::string target;
  if (!FollowLinks(ToNativeBytes(path), &target)) return false;

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // Only ENOENT means a new file; after other errors it is unknown what the target is.
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(existing.st_mode)) {
    errno = S_ISDIR(existing.st_mode) ? EISDIR : kFileIsNotRegular;
    return false;
  }
  // Checked by the bits, not by access(): root may write anything.
  if (exists && (existing.st_mode & kWriteBits) == 0) {
    errno = kFileIsReadOnly;
    return false;
  }

  // Exclusive and unguessable, in the target's own folder for the rename.
  std::string temporary = FolderOf(target) + "~vortaxa-save-XXXXXX";
  const int fd = CreateTemporary(&temporary);
  if (fd < 0) return false;
  // mkstemp creates with 0600 and fchmod ignores the umask, so a new file's mode is worked out
  // here: 0666 with umask 022 gives 0644.
  const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask());
  bool ok = WriteAllTo(fd, bytes, size) && ::fchmod(fd, mode) == 0;
  if (ok && exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
    // Only root can give the file back to its owner; anyone else keeps it.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) errno = 0;
  }
  // Synced before the rename, so that after a crash the target's name does not stand for data that
  // never reached the disk.
  ok = ok && (durability == Durability::kLeftToSystem || ::fsync(fd) == 0);
  int reason = errno;
  // close can report a late write error; an earlier failure keeps its own reason.
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  errno = reason;
  if (FinishTemporary(temporary, target, ok)) return true;
  if (errno == 0) errno = EIO;
  return false;
}
