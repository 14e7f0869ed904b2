/*
 * Runs the shared settings_key_cases suite against a store held in memory, then checks SettingsKey
 * behaviour that needs a look inside that store. These tests make a store of their own and look at
 * it directly, for its open key count or a value planted as raw bytes.
 */
#include "settings/settings_key.h"

#include <gtest/gtest.h>

#include "settings/memory_settings_store.h"
#include "tests/support/fakes.h"
#include "tests/support/settings_key_cases.h"

namespace {

// The suite's parameter carries plain functions, so the store has to outlive each test. It is
// built on first use and keeps its contents until ClearMemoryStore empties it.
MemorySettingsStore& SharedMemoryStore() {
  static MemorySettingsStore store;
  return store;
}

void ClearMemoryStore() { SharedMemoryStore().Clear(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(memory, settings_key_cases,
                         ::testing::Values(StoreUnderTest{"memory", SharedMemoryStore,
                                                          ClearMemoryStore}),
                         StoreName);

TEST(settings_key, path_comes_from_the_string_table) {
  MemorySettingsStore store;
  SettingsKey settings(store);
  EXPECT_STREQ(settings.Path(), L"Software\\Kelmor\\Vortaxa");
  ASSERT_TRUE(settings.WriteDword(L"Fractal", 7));
  // Asking in lower case shows that the store compares key names without regard to case.
  EXPECT_TRUE(store.KeyExists(L"software\\kelmor\\vortaxa"));
}

TEST(settings_key, no_key_stays_open_between_accesses) {
  MemorySettingsStore store;
  SettingsKey settings(store);
  settings.WriteString(L"ImagePath", L"x");
  std::uint32_t value = 0;
  // A read that finds nothing must close its key too, so a missing name is among the accesses.
  settings.ReadDword(L"Missing", &value);
  std::wstring text;
  settings.ReadString(L"ImagePath", &text, 520);
  EXPECT_EQ(store.OpenKeyCount(), 0);
  EXPECT_FALSE(settings.IsOpen());
}

TEST(settings_key, string_without_terminator_still_reads_terminated) {
  MemorySettingsStore store;
  SettingsKey settings(store);
  ASSERT_TRUE(settings.Create());
  settings.Close();
  SettingsStore::KeyHandle key = 0;
  ASSERT_TRUE(store.OpenKey(L"Software\\Kelmor\\Vortaxa", &key));
  // Three UTF-16 units with the low byte first, six bytes in all.
  const unsigned char abc[] = {'A', 0, 'b', 0, 'c', 0};  // no terminator
  ASSERT_TRUE(store.SetValue(key, L"Raw", SettingsStore::kTypeString, abc, sizeof abc));
  store.CloseKey(key);

  wchar_t roomy[4] = L"zzz";
  // Sizes are in bytes: 8 hold the three characters and an added terminator, while the 6 used
  // below hold the characters alone, so that read fails and leaves the buffer untouched.
  std::uint32_t size = 8;
  ASSERT_TRUE(settings.ReadString(L"Raw", roomy, &size));
  EXPECT_EQ(std::wstring(roomy), L"Abc");

  // Exactly as large as the buffer: there is no room for a terminator.
  wchar_t tight[4] = L"zzz";
  size = 6;
  EXPECT_FALSE(settings.ReadString(L"Raw", tight, &size));
  EXPECT_EQ(std::wstring(tight), L"zzz");
}

TEST(settings_key, failed_writes_report_false) {
  MemorySettingsStore store;
  store.SetWritable(false);
  SettingsKey settings(store);
  EXPECT_FALSE(settings.WriteDword(L"Alarm", 1));
  EXPECT_FALSE(settings.WriteString(L"ImagePath", L"x"));
  // Besides returning false, the failed writes must not leave an empty key behind.
  EXPECT_FALSE(store.KeyExists(L"Software\\Kelmor\\Vortaxa"));
}
