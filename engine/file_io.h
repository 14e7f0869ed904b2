#pragma once
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Refusals that the C library has no errno for, reported through errno.
enum FileRefusal : int {
  kFileIsReadOnly = 0x7F01,    // no write permission bit, or the read-only attribute
  kFileIsNotRegular = 0x7F02,  // a folder, device, pipe or socket
  kFileNameIsEmpty = 0x7F03,
  kFileIsNotBitmap = 0x7F04,  // not a picture that the bitmap decoder accepts
};
// The reason for an errno value set by the calls here, ours included.
std::string FileErrorText(int error);

// Writes bytes as the whole new content of the file that path names, in one
// step: a temporary file, created exclusively under a random name in the
// folder of that file (a symbolic link is followed to it), is written
// completely and then renamed over it, keeping the mode of a replaced file.
// A target that exists and is read-only or not a regular file is refused.
// false leaves the target as it was and no temporary behind; errno tells why.
// kOnDisk waits until the disk holds the new contents before the rename, so
// that not even a system crash loses both files; kLeftToSystem lets the
// system write them when it will (a program failure still loses nothing).
enum class Durability { kOnDisk, kLeftToSystem };
bool ReplaceFileContents(const std::wstring& path, const unsigned char* bytes, std::size_t size,
                         Durability durability = Durability::kOnDisk);
inline bool ReplaceFileContents(const std::wstring& path, const std::vector<unsigned char>& bytes,
                                Durability durability = Durability::kOnDisk) {
  return ReplaceFileContents(path, bytes.data(), bytes.size(), durability);
}

// For a program about to exit on an interruption: removes the temporaries of
// the saves under way and lets no save begin or finish after it (they fail
// with EINTR, their targets as they were). Safe from any thread.
void AbandonSaves();

// The size of an open regular file; false for a pipe, device or terminal.
bool RegularFileSize(std::FILE* file, unsigned long long* size);

// Reads a whole file in one pass, so that a pipe or terminal works too. It is
// refused (EFBIG) as soon as it holds more than limit bytes (a regular file
// before anything is read), and, when prefixes are given, as soon as its first
// bytes can begin none of them (refusal); errno tells why on false. The bytes
// are read into room reserved once, the file's size or else the limit, so
// that no more than they and one read buffer are ever resident.
bool ReadWholeFile(const std::wstring& path, std::size_t limit, std::vector<unsigned char>* bytes,
                   std::initializer_list<std::string_view> prefixes = {}, int refusal = 0);

// UTF-8 of a wide text (UTF-16 or UTF-32 code units) and back.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// A system's byte name (a POSIX path or argument) as a wide text and back,
// exactly: strict UTF-8 is decoded, and each byte of anything else stands as
// the unit 0xDC00 + byte, which strict UTF-8 never decodes to, so that any
// bytes come back as they were given.
std::wstring FromNativeBytes(const std::string& bytes);
std::string ToNativeBytes(const std::wstring& text);
