/*
 * Runs each case against a store given as the test parameter, through SettingsKey and, where the
 * stored form matters, through the store itself. The fixture clears the program's key before and
 * after each case, so a case begins as on a first start and leaves nothing behind. The cases run
 * only in a test program that instantiates settings_key_cases with its stores. Sizes are in bytes,
 * two per character with the terminator counted, and a failed read must leave the caller's value
 * as it was.
 */
#pragma once
// The rules of SettingsKey as one set of cases, run over every store: memory
// natively, and the real registry under Wine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "settings/settings_key.h"
#include "settings/settings_store.h"

// clear also runs before a case has written anything, so it must cope with a key that does not
// exist.
struct StoreUnderTest {
  const char* name;
  std::function<SettingsStore&()> store;
  std::function<void()> clear;  // removes the program's key
};

class SettingsKeyCasesFixture : public ::testing::TestWithParam<StoreUnderTest> {
 protected:
  void SetUp() override { GetParam().clear(); }
  void TearDown() override { GetParam().clear(); }
  SettingsStore& Store() { return GetParam().store(); }

  // The raw size and type of a stored value, or false.
  bool RawValue(const wchar_t* name, std::uint32_t* type, std::uint32_t* size) {
    SettingsStore::KeyHandle key = 0;
    if (!Store().OpenKey(L"Software\\Kelmor\\Vortaxa", &key)) return false;
    *size = 0;
    // Without a data buffer the query gives only type and size. The result is held so that the key
    // is closed either way.
    const bool ok =
        Store().QueryValue(key, name, type, nullptr, size) == SettingsStore::QueryResult::kOk;
    Store().CloseKey(key);
    return ok;
  }
};
using settings_key_cases = SettingsKeyCasesFixture;

// Becomes part of the test's name, where GoogleTest accepts only letters, digits and underscores.
inline std::string StoreName(const ::testing::TestParamInfo<StoreUnderTest>& info) {
  return info.param.name;
}

TEST_P(settings_key_cases, first_start_reads_fail_and_first_write_creates_the_key) {
  SettingsKey settings(Store());
  EXPECT_FALSE(settings.Open());
  // 77 here and "keep" below are marks that a failed read must not touch.
  std::uint32_t value = 77;
  EXPECT_FALSE(settings.ReadDword(L"Alarm", &value));
  EXPECT_EQ(value, 77u);
  wchar_t buffer[8] = L"keep";
  std::uint32_t size = sizeof buffer;
  EXPECT_FALSE(settings.ReadString(L"ImagePath", buffer, &size));
  EXPECT_EQ(std::wstring(buffer), L"keep");

  EXPECT_TRUE(settings.WriteDword(L"Alarm", 1));
  EXPECT_TRUE(settings.Open());
  settings.Close();
  EXPECT_FALSE(settings.IsOpen());
  // A read after Close opens the key again by itself.
  EXPECT_TRUE(settings.ReadDword(L"Alarm", &value));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(settings.ReadDword(L"AnimZoom", &value));
  EXPECT_EQ(value, 1u);
}

TEST_P(settings_key_cases, string_is_stored_with_its_terminator) {
  SettingsKey settings(Store());
  ASSERT_TRUE(settings.WriteString(L"Chip", L"Chip"));
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  ASSERT_TRUE(RawValue(L"Chip", &type, &size));
  EXPECT_EQ(type, SettingsStore::kTypeString);
  // Four characters and the terminator, two bytes each: 5 * 2 = 10.
  EXPECT_EQ(size, 10u);

  wchar_t buffer[16] = {};
  std::uint32_t bufferSize = 16;
  ASSERT_TRUE(settings.ReadString(L"Chip", buffer, &bufferSize));
  EXPECT_EQ(std::wstring(buffer), L"Chip");
  EXPECT_EQ(bufferSize, 10u);  // the size the store reported
}

TEST_P(settings_key_cases, string_too_long_for_the_buffer_fails_and_leaves_it_unchanged) {
  SettingsKey settings(Store());
  const std::wstring fits(126, L'x');     // 254 bytes with the terminator
  const std::wstring tooLong(127, L'y');  // 256 bytes
  ASSERT_TRUE(settings.WriteString(L"Fits", fits.c_str()));
  ASSERT_TRUE(settings.WriteString(L"TooLong", tooLong.c_str()));

  wchar_t buffer[128];
  // A limit of 255 bytes lies between the two texts: 254 fits, 256 does not.
  std::uint32_t size = 255;
  ASSERT_TRUE(settings.ReadString(L"Fits", buffer, &size));
  EXPECT_EQ(std::wstring(buffer), fits);

  for (wchar_t& c : buffer) c = L'#';
  // Ends the marks, so that the buffer can be compared as a string of 127 characters.
  buffer[127] = L'\0';
  size = 255;
  EXPECT_FALSE(settings.ReadString(L"TooLong", buffer, &size));
  // The failed read still reports the size it would have needed.
  EXPECT_EQ(size, 256u);
  EXPECT_EQ(std::wstring(buffer), std::wstring(127, L'#'));

  std::wstring text = L"default";
  EXPECT_FALSE(settings.ReadString(L"TooLong", &text, 255));
  EXPECT_EQ(text, L"default");
}

TEST_P(settings_key_cases, dword_round_trip_and_overwrite) {
  SettingsKey settings(Store());
  // The larger value goes first, so that a byte left over from it would show in the 1500.
  ASSERT_TRUE(settings.WriteDword(L"SlideshowDelay", 0xFFFFFFF6u));
  ASSERT_TRUE(settings.WriteDword(L"SlideshowDelay", 1500));
  std::uint32_t value = 0;
  ASSERT_TRUE(settings.ReadDword(L"SlideshowDelay", &value));
  EXPECT_EQ(value, 1500u);
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  ASSERT_TRUE(RawValue(L"SlideshowDelay", &type, &size));
  EXPECT_EQ(type, SettingsStore::kTypeDword);
  EXPECT_EQ(size, 4u);
}

// A value of another type than the one read is not taken as its bytes: a
// number stored as text, a text stored as a number, binary data.
TEST_P(settings_key_cases, reads_refuse_a_value_of_another_type) {
  SettingsKey settings(Store());
  ASSERT_TRUE(settings.WriteString(L"Fractal", L"7"));
  ASSERT_TRUE(settings.WriteDword(L"ImagePath", 7));
  SettingsStore::KeyHandle key = 0;
  ASSERT_TRUE(Store().OpenKey(L"Software\\Kelmor\\Vortaxa", &key));
  // Taken as a number these bytes would give 5, so an untouched 42 proves the refusal.
  const unsigned char binary[4] = {5, 0, 0, 0};
  ASSERT_TRUE(Store().SetValue(key, L"Alarm", SettingsStore::kTypeBinary, binary, 4));
  // The right type, but two bytes instead of four: the size has to match as well.
  ASSERT_TRUE(Store().SetValue(key, L"AnimZoom", SettingsStore::kTypeDword, binary, 2));
  Store().CloseKey(key);

  for (const wchar_t* name : {L"Fractal", L"Alarm", L"AnimZoom"}) {
    std::uint32_t value = 42;
    EXPECT_FALSE(settings.ReadDword(name, &value)) << name;
    EXPECT_EQ(value, 42u) << name;
  }
  std::wstring text = L"keep";
  EXPECT_FALSE(settings.ReadString(L"ImagePath", &text, 520));
  EXPECT_FALSE(settings.ReadString(L"Alarm", &text, 520));
  EXPECT_EQ(text, L"keep");
}
