/*
 * Checks the version resource of three built programs against the version macros of the build. For
 * each program it loads the whole resource into memory, then looks up the numeric block and three
 * strings inside it.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vortaxa_version.h"

namespace {

// Wine maps the Linux root to drive Z:.
std::wstring WindowsPath(const char* unixPath) {
  // "/opt/a.exe" becomes "Z:\opt\a.exe". Each byte is widened alone, so the path has to be ASCII.
  std::wstring path = L"Z:";
  for (const char* p = unixPath; *p != '\0'; ++p)
    path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
  return path;
}

struct VersionCase {
  const char* exe;
  const wchar_t* fileName;
};

TEST(version_info, every_program_carries_the_project_version) {
  const VersionCase cases[] = {{VORTAXA_PROGRAM_EXE, L"vortaxa.exe"},
                               {VORTAXA_SETUP_EXE, L"vortaxa-setup.exe"},
                               {VORTAXA_RENDER_EXE, L"vortaxa-render.exe"}};
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.exe);
    const std::wstring path = WindowsPath(c.exe);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueW hands out pointers into this block, so it has to live as long as `fixed` and
    // `value` are used.
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    // Major sits in the high word and minor in the low one: 2.3 would be 0x00020003.
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>((VORTAXA_VERSION_MAJOR << 16) | VORTAXA_VERSION_MINOR));
    // Patch takes the high word; the fourth number is expected to be 0.
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(VORTAXA_VERSION_PATCH << 16));

    const struct {
      const wchar_t* key;
      std::wstring expected;
    } strings[] = {{L"\\StringFileInfo\\040904B0\\FileVersion", VORTAXA_VERSION_WIDE},
                   {L"\\StringFileInfo\\040904B0\\ProductVersion", VORTAXA_VERSION_WIDE},
                   {L"\\StringFileInfo\\040904B0\\OriginalFilename", c.fileName}};
    for (const auto& s : strings) {
      wchar_t* value = nullptr;
      UINT length = 0;
      ASSERT_TRUE(VerQueryValueW(block.data(), s.key, reinterpret_cast<void**>(&value), &length))
          << s.key;
      EXPECT_EQ(std::wstring(value), s.expected) << s.key;
    }
  }
}

}  // namespace
