// The settings rules on the real registry of the current user.
#include <windows.h>

#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "tests/support/settings_key_cases.h"

namespace {

// The result is ignored because the key may not exist yet, which RegDeleteTreeW reports as an
// error; its subkeys go with it.
void DeleteProgramKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa"); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(registry, settings_key_cases,
                         ::testing::Values(StoreUnderTest{"registry", DefaultSettingsStore,
                                                          DeleteProgramKey}),
                         StoreName);

// Writes through SettingsKey but reads back with plain registry calls, so a mistake made the same
// way in the store's writing and reading still shows.
TEST(registry_store, values_land_under_the_program_key) {
  DeleteProgramKey();
  SettingsKey settings(DefaultSettingsStore());
  ASSERT_TRUE(settings.WriteString(L"ImagePath", L"My Documents\\Vortaxa"));
  ASSERT_TRUE(settings.WriteDword(L"Fractal", 9));

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(
      RegQueryValueExW(key, L"Fractal", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 9u);
  wchar_t text[64] = {};
  // The size goes in as capacity and comes out as bytes used, so the 4 left by the number must be
  // replaced before the text is read.
  size = sizeof text;
  EXPECT_EQ(
      RegQueryValueExW(key, L"ImagePath", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, L"My Documents\\Vortaxa");
  // 20 characters and the terminator, 2 bytes each: 42.
  EXPECT_EQ(size, (wcslen(L"My Documents\\Vortaxa") + 1) * 2);
  RegCloseKey(key);
  DeleteProgramKey();
}
