/*
 * Checks whole-file replacement, bounded reading, native name conversion and error texts against
 * real files on disk. A typical test makes its own TempDir, calls ReplaceFileContents or
 * ReadWholeFile, then inspects the folder with helpers that list names or read modes. Failures are
 * reported through errno, which carries system codes as well as the kFile... codes, so it is set
 * to 0 before a call expected to fail and compared right after. Cases that need modes, links,
 * pipes or mounts are compiled only outside Windows.
 */
#include "engine/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::vector<unsigned char> kNew = {'n', 'e', 'w', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
const std::string kNewText(kNew.begin(), kNew.end());

// Sorted because directory_iterator gives entries in no fixed order, and callers compare the whole
// list. Comparing every name is what exposes a temporary left beside the target.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
// Uses lstat, so a link would report its own mode and not that of the file it names. The mask
// drops the file type bits and keeps the permission, setuid, setgid and sticky bits. If lstat
// fails, the zeroed struct yields 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}
#endif

TEST(file_io, replace_writes_a_new_file_or_replaces_an_old_one) {
  TempDir dir;
  const std::wstring target = dir.File(L"pic.bmp");
  ASSERT_TRUE(ReplaceFileContents(target, kNew));
  EXPECT_EQ(ReadFileBytes(target), kNewText);
  dir.Write(L"pic.bmp", "old");
  ASSERT_TRUE(ReplaceFileContents(target, kNew));
  EXPECT_EQ(ReadFileBytes(target), kNewText);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"pic.bmp"});
  // Left to the system, the replace is the same step.
  dir.Write(L"pic.bmp", "old");
  ASSERT_TRUE(ReplaceFileContents(target, kNew, Durability::kLeftToSystem));
  EXPECT_EQ(ReadFileBytes(target), kNewText);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"pic.bmp"});
}

TEST(file_io, refused_targets_stay_as_they_were_and_leave_no_temporary) {
  TempDir dir;
  const std::wstring readOnly = dir.Write(L"readonly.bmp", "kept");
  fs::permissions(fs::path(readOnly),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir.Path() / "folder.bmp");
  struct Case {
    std::wstring path;
    int error;
  } cases[] = {
      // By the permission bits, whoever runs it: root may write anything.
      {readOnly, kFileIsReadOnly},
      {dir.File(L"folder.bmp"), EISDIR},
      {(dir.Path() / "missing" / "x.bmp").wstring(), ENOENT},
      {L"", kFileNameIsEmpty},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or a code left by the previous one could satisfy the comparison.
    errno = 0;
    EXPECT_FALSE(ReplaceFileContents(c.path, kNew)) << fs::path(c.path);
    EXPECT_EQ(errno, c.error) << fs::path(c.path) << ": " << FileErrorText(errno);
  }
  EXPECT_EQ(ReadFileBytes(readOnly), "kept");
  EXPECT_EQ(fs::status(fs::path(readOnly)).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder.bmp"));
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"folder.bmp", "readonly.bmp"}));
  // Windows refuses to delete a file marked read-only, so the write bit goes back once the checks
  // are done.
  fs::permissions(fs::path(readOnly), fs::perms::owner_write, fs::perm_options::add);
}

TEST(file_io, native_names_come_back_byte_for_byte) {
  // A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus the byte, so E9 turns into
  // DCE9. ED B3 A9 would decode to that same DCE9 and come back as the single byte E9, so its
  // three bytes are escaped one by one.
  const struct {
    std::string bytes;
    std::wstring wide;  // empty: only the round trip is checked
  } cases[] = {
      {"plain.png", L"plain.png"},
      {"caf\xC3\xA9.png", L"caf\u00e9.png"},
      {"caf\xE9.png", L"caf\xDCE9.png"},  // Latin-1, not UTF-8
      {"in\xFF.png", L"in\xDCFF.png"},
      {"\xC0\xAF", L"\xDCC0\xDCAF"},            // an overlong '/'
      {"\xE0\x80\xAF", L"\xDCE0\xDC80\xDCAF"},  // another
      {"\xED\xB3\xA9", L"\xDCED\xDCB3\xDCA9"},  // the UTF-8 form of an escape unit
      {"\xF4\x90\x80\x80", L""},                // past U+10FFFF
      {"\xE2\x82", L"\xDCE2\xDC82"},            // cut short
      {"\xF0\x9F\x98\x80 \x80", L""},
  };
  for (const auto& c : cases) {
    const std::wstring wide = FromNativeBytes(c.bytes);
    // The wide form of a character above U+FFFF depends on the platform: two units where wchar_t
    // has 16 bits, one where it has 32. The last case therefore checks only the way back.
    if (!c.wide.empty()) {
      EXPECT_EQ(wide, c.wide) << c.bytes;
    }
    EXPECT_EQ(ToNativeBytes(wide), c.bytes) << c.bytes;
  }
#ifndef _WIN32
  // Such a name reaches the system as it was given.
  TempDir dir;
  const std::wstring name = dir.File(L"") + FromNativeBytes("caf\xE9.bmp");
  ASSERT_TRUE(ReplaceFileContents(name, std::vector<unsigned char>{'B', 'M'}));
  // The raw byte E9 is appended here without FromNativeBytes, so two conversion errors that cancel
  // out in the round trip would still show.
  EXPECT_TRUE(std::filesystem::exists(ToNativeBytes(dir.File(L"")) + "caf\xE9.bmp"));
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(ReadWholeFile(name, 10, &bytes));
#endif
}

TEST(file_io, errors_are_named) {
  EXPECT_EQ(FileErrorText(kFileIsReadOnly), "the file is read-only");
  EXPECT_EQ(FileErrorText(kFileNameIsEmpty), "no file name given");
  EXPECT_EQ(FileErrorText(ENOENT), std::string(std::strerror(ENOENT)));
}

#ifndef _WIN32
TEST(file_io, replace_keeps_the_mode_of_the_replaced_file) {
  TempDir dir;
  const std::wstring target = dir.Write(L"pic.bmp", "old");
  ::chmod(fs::path(target).c_str(), 0640);
  ASSERT_TRUE(ReplaceFileContents(target, kNew));
  // 0640 differs from the 0644 a new file gets under the usual umask, so a replacement that did
  // not take over the old mode would fail here.
  EXPECT_EQ(ModeOf(target), 0640u);

  // The umask belongs to the whole process, so it is pinned for this call and then put back. The
  // expected mode follows from it: 0666 without 022 is 0644.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(ReplaceFileContents(dir.File(L"fresh.bmp"), kNew));
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir.File(L"fresh.bmp")), 0644u) << "a new file as fopen would create it";
}

TEST(file_io, a_symbolic_link_is_followed_to_the_file_it_names) {
  TempDir dir;
  fs::create_directory(dir.Path() / "real");
  fs::create_directory(dir.Path() / "links");
  const std::wstring real = dir.Write(L"real/pic.bmp", "old");
  ::chmod(fs::path(real).c_str(), 0604);
  // A relative link is resolved from the folder that holds it, so this one leads from links to
  // real/pic.bmp whatever the working directory is.
  fs::create_symlink("../real/pic.bmp", dir.Path() / "links" / "pic.bmp");
  fs::create_symlink("../real/new.bmp", dir.Path() / "links" / "dangling.bmp");

  ASSERT_TRUE(ReplaceFileContents(dir.File(L"links/pic.bmp"), kNew));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "links" / "pic.bmp"));
  EXPECT_EQ(ReadFileBytes(real), kNewText);
  EXPECT_EQ(ModeOf(real), 0604u);

  // The link's target does not exist yet: the save has to create real/new.bmp and leave the link
  // in place.
  ASSERT_TRUE(ReplaceFileContents(dir.File(L"links/dangling.bmp"), kNew));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "links" / "dangling.bmp"));
  EXPECT_EQ(ReadFileBytes(dir.File(L"real/new.bmp")), kNewText);

  EXPECT_EQ(NamesIn(dir.Path() / "real"), (std::vector<std::string>{"new.bmp", "pic.bmp"}));
  EXPECT_EQ(NamesIn(dir.Path() / "links"), (std::vector<std::string>{"dangling.bmp", "pic.bmp"}));

  // A loop of links names no file.
  fs::create_symlink("loop-b", dir.Path() / "links" / "loop-a");
  fs::create_symlink("loop-a", dir.Path() / "links" / "loop-b");
  errno = 0;
  EXPECT_FALSE(ReplaceFileContents(dir.File(L"links/loop-a"), kNew));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "links" / "loop-a"));

  // A link that names a read-only file is refused like the file itself.
  ::chmod(fs::path(real).c_str(), 0444);
  errno = 0;
  // Contents other than kNew, because the file already holds kNew and a write that slipped through
  // would otherwise go unnoticed.
  EXPECT_FALSE(ReplaceFileContents(dir.File(L"links/pic.bmp"), {'x'}));
  EXPECT_EQ(errno, kFileIsReadOnly);
  EXPECT_EQ(ReadFileBytes(real), kNewText);
}

TEST(file_io, an_existing_target_that_is_no_regular_file_is_refused) {
  TempDir dir;
  const fs::path fifo = dir.Path() / "pipe.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  errno = 0;
  // A plain open of a pipe for writing waits for a reader, and a rename over it would destroy it.
  // The refusal must come before either.
  EXPECT_FALSE(ReplaceFileContents(fifo.wstring(), kNew));
  EXPECT_EQ(errno, kFileIsNotRegular);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"pipe.bmp"});
}

// Names an attacker could plant beside the target: the old fixed names, as
// links to a victim file and as dangling links.
TEST(file_io, planted_temporary_names_neither_hijack_nor_block_the_save) {
  TempDir dir;
  const std::wstring victim = dir.Write(L"victim", "victim");
  for (int n = 0; n < 1000; ++n) {
    const std::string name = "~vortaxa-save-" + std::to_string(n) + ".tmp";
    if (n % 2 == 0) {
      fs::create_symlink(dir.Path() / "victim", dir.Path() / name);
    } else {
      // Writing through such a dangling link would create the gone- file, which the count of names
      // at the end would reveal.
      fs::create_symlink(dir.Path() / ("gone-" + std::to_string(n)), dir.Path() / name);
    }
  }
  const std::wstring target = dir.File(L"pic.bmp");
  ASSERT_TRUE(ReplaceFileContents(target, kNew)) << FileErrorText(errno);
  EXPECT_FALSE(fs::is_symlink(fs::path(target)));
  EXPECT_EQ(ReadFileBytes(target), kNewText);
  EXPECT_EQ(ReadFileBytes(victim), "victim");
  // 1000 links, the victim and the picture make 1002; a leftover temporary or a created gone- file
  // would raise it.
  EXPECT_EQ(NamesIn(dir.Path()).size(), 1002u);
}

TEST(file_io, a_full_disk_keeps_the_old_file_and_says_so) {
  TempDir dir;
  const fs::path disk = dir.Path() / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the write-limit case in picture_file covers a failing write";
  }
  const std::wstring target = (disk / "pic.bmp").wstring();
  {
    // The disk holds 65536 bytes and the old file takes 20000 of them, so the 100000 new bytes
    // cannot fit beside it. The checks in this block are EXPECT, since a failing ASSERT would
    // return at once and skip the umount.
    const std::string old(20000, 'o');
    dir.Write(L"disk/pic.bmp", old);
    const std::vector<unsigned char> big(100000, 'b');
    errno = 0;
    EXPECT_FALSE(ReplaceFileContents(target, big));
    EXPECT_EQ(errno, ENOSPC) << FileErrorText(errno);
    EXPECT_EQ(ReadFileBytes(target), old);
    EXPECT_EQ(NamesIn(disk), std::vector<std::string>{"pic.bmp"});
    EXPECT_TRUE(ReplaceFileContents(target, kNew)) << "room again once the temporary is gone";
  }
  ::umount(disk.c_str());
}
#endif

TEST(file_io, whole_file_reads_are_bounded_and_checked_at_their_start) {
  TempDir dir;
  const std::wstring picture = dir.Write(L"pic.bmp", "BM and the rest");
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(ReadWholeFile(picture, 100, &bytes, {"BM"}, kFileIsNotBitmap));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BM and the rest");

  errno = 0;
  // The start matches, but the 15 bytes exceed the limit of 10.
  EXPECT_FALSE(ReadWholeFile(picture, 10, &bytes, {"BM"}, kFileIsNotBitmap));
  EXPECT_EQ(errno, EFBIG);
  errno = 0;
  EXPECT_FALSE(
      ReadWholeFile(dir.Write(L"text.bmp", "hello"), 100, &bytes, {"BM"}, kFileIsNotBitmap));
  EXPECT_EQ(errno, kFileIsNotBitmap);
  errno = 0;
  // A file shorter than the expected start counts as a mismatch, not as a read error.
  EXPECT_FALSE(ReadWholeFile(dir.Write(L"short.bmp", "B"), 100, &bytes, {"BM"}, kFileIsNotBitmap));
  EXPECT_EQ(errno, kFileIsNotBitmap);
  errno = 0;
  EXPECT_FALSE(ReadWholeFile(dir.File(L"missing.bmp"), 100, &bytes));
  EXPECT_EQ(errno, ENOENT);
#ifndef _WIN32
  // An endless input that is no picture is refused at its first bytes.
  errno = 0;
  // The input also exceeds the limit, so getting this code and not EFBIG shows that the start is
  // checked first.
  EXPECT_FALSE(ReadWholeFile(L"/dev/zero", 1u << 30, &bytes, {"BM"}, kFileIsNotBitmap));
  EXPECT_EQ(errno, kFileIsNotBitmap);
#endif
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BM and the rest") << "untouched on failure";
}

// The room is reserved once: the file's size when it has one, else the limit,
// never a doubling past either.
TEST(file_io, whole_file_reads_reserve_the_size_or_the_limit_once) {
  TempDir dir;
  const std::string content = "BM" + std::string(99998, 'x');
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(ReadWholeFile(dir.Write(L"big.bmp", content), 1u << 20, &bytes, {"BM"}));
  EXPECT_EQ(bytes.size(), content.size());
  // 2 + 99998 bytes give exactly 100000; growth by doubling or reserving the limit of 1048576
  // would leave a larger capacity.
  EXPECT_EQ(bytes.capacity(), content.size());
#ifndef _WIN32
  const std::wstring fifo = dir.File(L"pipe");
  ASSERT_EQ(::mkfifo(ToUtf8(fifo).c_str(), 0600), 0);
  constexpr std::size_t kLimit = 100000;
  // Opening a pipe waits for the other end, so writer and reader need separate threads. A pipe
  // reports no useful size, which leaves the limit as the amount to reserve.
  std::thread writer([&] {
    UniqueFile out = OpenFile(fifo, "wb");
    if (out) std::fwrite(content.data(), 1, 70000, out.get());
  });
  const bool read = ReadWholeFile(fifo, kLimit, &bytes, {"BM"});
  // Joined before the result is asserted: a failing ASSERT returns, and destroying a thread that
  // is still joinable ends the program.
  writer.join();
  ASSERT_TRUE(read);
  EXPECT_EQ(bytes.size(), 70000u);
  // Doubling from 65536 to make room for 70000 bytes would reach 131072 and fail this check.
  EXPECT_LE(bytes.capacity(), kLimit);
#endif
}

}  // namespace
