/*
 * Does a save on Windows by writing a new file in the target's folder and moving it over the
 * target. ReplaceFileContents inspects an existing target through a short-lived handle; then
 * CreateTemporary, WriteAllTo, a flush if asked for, the close and FinishTemporary follow in that
 * order. System error codes are turned into errno values by ErrnoFor, and must be read before
 * another system call replaces them. The mutex of the shared Temporaries object makes creation,
 * move and AbandonSaves exclude one another.
 */
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

#include "engine/file_io.h"
#include "engine/save_temporaries.h"

namespace {

constexpr int kTemporaryAttempts = 100;

// The errno that the C library would give for a system error.
int ErrnoFor(DWORD error) {
  struct Pair {
    DWORD error;
    int errnoValue;
  };
  static constexpr Pair kPairs[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_INVALID_NAME, ENOENT},      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EBUSY},  {ERROR_LOCK_VIOLATION, EBUSY},
      {ERROR_DISK_FULL, ENOSPC},         {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_WRITE_PROTECT, EROFS},      {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_ALREADY_EXISTS, EEXIST},    {ERROR_NOT_SAME_DEVICE, EXDEV},
      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
  };
  for (const Pair& pair : kPairs) {
    if (pair.error == error) return pair.errnoValue;
  }
  // ERROR_SUCCESS ends here as well, so the result means something only after a failure.
  return EIO;
}

// Call it right after the failed call, as a later one may replace the last error; returning false
// lets callers return its result directly.
bool FailWithLastError() {
  errno = ErrnoFor(GetLastError());
  return false;
}

// Owns one handle, with INVALID_HANDLE_VALUE for none, as CreateFileW reports a failure. Not
// copyable, since two owners would close the same handle twice.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // Closing nothing counts as success. The handle is forgotten even when CloseHandle fails, so the
  // destructor does not try again.
  bool Close() {
    const bool ok = !Valid() || CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

std::wstring FolderOf(const std::wstring& path) {
  // Any separator the system accepts: the temporary must be on the target's volume.
  const std::size_t cut = path.find_last_of(L"\\/:");
  // The separator stays: C:\a\b.jpg gives C:\a\, and C:b.jpg gives C:, still relative to that
  // drive's current folder.
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// The file that an existing path names with its links followed.
std::wstring FinalPath(HANDLE file, const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(file, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  // On success the length leaves out the terminator; a buffer too small gives the size needed,
  // which is at least the buffer's own.
  if (length == 0 || length >= MAX_PATH * 4) return path;
  return std::wstring(buffer, length);
}

// A name nobody can guess ahead; CREATE_NEW makes the creation exclusive anyway.
std::wstring RandomName() {
  static std::random_device device;
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  const unsigned long long value = (static_cast<unsigned long long>(device()) << 32) ^
                                   static_cast<unsigned long long>(device()) ^
                                   static_cast<unsigned long long>(counter.QuadPart) ^
                                   GetCurrentProcessId();
  wchar_t text[32];
  std::swprintf(text, 32, L"%016llx", value);
  return text;
}

bool WriteAllTo(HANDLE file, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t left = size - done;
    // WriteFile takes a 32-bit count, so a larger size goes in pieces of at most 1 GiB: 2.5 GiB
    // takes writes of 1, 1 and 0.5.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    // A write of zero bytes counts as a failure, or the loop could run for ever.
    if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

using Temporaries = SaveTemporaries<std::wstring>;

// A new temporary in folder, opened for writing; false with errno set.
bool CreateTemporary(const std::wstring& folder, DWORD attributes, std::wstring* temporary,
                     ScopedHandle* file) {
  Temporaries& t = Temporaries::Get();
  const std::lock_guard<std::mutex> lock(t.mutex);
  if (t.abandoned) {
    errno = EINTR;
    return false;
  }
  // file must come in invalid, or the loop does not run. Only a name already taken brings another
  // attempt.
  for (int attempt = 0; attempt < kTemporaryAttempts && !file->Valid(); ++attempt) {
    *temporary = folder + L"~vortaxa-save-" + RandomName() + L".tmp";
    // Shared for deletion only, so that AbandonSaves can remove it while it is written.
    HANDLE created = CreateFileW(temporary->c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, attributes, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return FailWithLastError();
    }
    file->Reset(created);
  }
  // Reached when all attempts met existing names; the last error is still ERROR_FILE_EXISTS,
  // giving EEXIST.
  if (!file->Valid()) return FailWithLastError();
  t.paths.push_back(*temporary);
  return true;
}

// Moved over the target, or deleted when error is set or the saves were abandoned.
bool FinishTemporary(const std::wstring& temporary, const std::wstring& target, DWORD error) {
  Temporaries& t = Temporaries::Get();
  const std::lock_guard<std::mutex> lock(t.mutex);
  int reason = ErrnoFor(error);
  if (error == ERROR_SUCCESS && t.abandoned) {
    reason = EINTR;
    // This code only leads to the deletion below; reason keeps EINTR, which ErrnoFor would have
    // made EIO.
    error = ERROR_OPERATION_ABORTED;
  }
  if (error == ERROR_SUCCESS && !MoveFileExW(temporary.c_str(), target.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    reason = ErrnoFor(error);
  }
  if (error != ERROR_SUCCESS) DeleteFileW(temporary.c_str());
  t.Forget(temporary);
  if (error == ERROR_SUCCESS) return true;
  errno = reason;
  return false;
}

}  // namespace

void AbandonSaves() {
  Temporaries& t = Temporaries::Get();
  const std::lock_guard<std::mutex> lock(t.mutex);
  t.abandoned = true;
  // A temporary still open is removed once its handle closes, at the latest at the exit.
  for (const std::wstring& path : t.paths) DeleteFileW(path.c_str());
  t.paths.clear();
}

UniqueFile OpenFile(const std::wstring& path, const char* mode) {
  if (path.empty()) return nullptr;
  std::wstring wideMode;
  for (const char* m = mode; *m != '\0'; ++m) wideMode.push_back(static_cast<wchar_t>(*m));
  return UniqueFile(_wfopen(path.c_str(), wideMode.c_str()));
}

bool RegularFileSize(std::FILE* file, unsigned long long* size) {
  // The handle still belongs to the C runtime's file and must not be closed here.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER length{};
  // Pipes and consoles have no file size, hence the type test.
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileSizeEx(handle, &length)) {
    return false;
  }
  *size = static_cast<unsigned long long>(length.QuadPart);
  return true;
}

bool FileExists(const std::wstring& path) {
  // True for a folder too, which also has attributes.
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

bool ReplaceFileContents(const std::wstring& path, const unsigned char* bytes, std::size_t size,
                         Durability durability) {
  if (path.empty()) {
    errno = kFileNameIsEmpty;
    return false;
  }
  std::wstring target = path;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  {
    // Asks only for attributes and shares everything, so that a file open in another program can
    // still be inspected. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened, to be
    // reported as EISDIR.
    ScopedHandle existing(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (existing.Valid()) {
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileType(existing.Get()) != FILE_TYPE_DISK ||
          !GetFileInformationByHandle(existing.Get(), &info)) {
        errno = kFileIsNotRegular;
        return false;
      }
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
      }
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = kFileIsReadOnly;
        return false;
      }
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        target = FinalPath(existing.Get(), path);
      }
      attributes = info.dwFileAttributes &
                   (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM);
      // FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in when none of the three is set.
      if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    } else {
      const DWORD error = GetLastError();
      // A missing folder gives another code, ERROR_PATH_NOT_FOUND, and fails here instead of at
      // the creation.
      if (error != ERROR_FILE_NOT_FOUND) return FailWithLastError();
    }
  }

  std::wstring temporary;
  ScopedHandle file(INVALID_HANDLE_VALUE);
  if (!CreateTemporary(FolderOf(target), attributes, &temporary, &file)) return false;

  bool ok = WriteAllTo(file.Get(), bytes, size) &&
            (durability == Durability::kLeftToSystem || FlushFileBuffers(file.Get()) != 0);
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  // Closed here, not by the destructor, so that a failed close stops the move; an earlier error is
  // kept.
  if (!file.Close() && ok) {
    ok = false;
    error = GetLastError();
  }
  // A failure that left no code still fails.
  if (!ok && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
  return FinishTemporary(temporary, target, error);
}
