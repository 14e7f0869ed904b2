// Saving onto files that Windows itself holds back: locked and read-only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "tests/support/temp_dir.h"

namespace {

// A count of 1 means the target alone, with no temporary file beside it.
std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace

TEST(file_replace, a_file_held_open_without_sharing_is_left_as_it_was) {
  TempDir dir;
  const std::wstring target = dir.Write(L"locked.bmp", "kept");
  // Share mode 0 refuses other opens of the file until CloseHandle.
  HANDLE holder = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  errno = 0;
  const bool replaced = ReplaceFileContents(target, std::vector<unsigned char>{'n', 'e', 'w'});
  // Taken at once, before CloseHandle or a check can change errno. It was set to 0 above, so
  // another value here comes from the save.
  const int reason = errno;
  CloseHandle(holder);
  EXPECT_FALSE(replaced);
  EXPECT_NE(reason, 0) << FileErrorText(reason);
  EXPECT_EQ(ReadFileBytes(target), "kept");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "no temporary left";
  // The same save goes through once the handle is closed, so the lock was what stopped it.
  EXPECT_TRUE(ReplaceFileContents(target, std::vector<unsigned char>{'n', 'e', 'w'}));
  EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST(file_replace, the_read_only_attribute_refuses_the_save) {
  TempDir dir;
  const std::wstring target = dir.Write(L"readonly.bmp", "kept");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  errno = 0;
  EXPECT_FALSE(ReplaceFileContents(target, std::vector<unsigned char>{'x'}));
  EXPECT_EQ(errno, kFileIsReadOnly);
  EXPECT_EQ(ReadFileBytes(target), "kept");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  // DeleteFile refuses a read-only file, so the attribute is taken off before TempDir removes the
  // folder.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}
