/*
 * Reads the resources linked into the test program and compares them with the values the shell
 * relies on. The string table is checked against the core's copy, with the ids taken from the same
 * definition file. Menus and accelerators are read through the Windows functions for them, while
 * the menu bar description and the icon directory are decoded byte by byte. None of these tests
 * starts the program.
 */
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

// Each entry of the definition file expands to its id alone, so a string added there is tested
// without any change here.
std::vector<int> TableIds() {
  return {
#define STRING_ENTRY(id, symbol, text) id,
#include "resources/string_table.def"
#undef STRING_ENTRY
  };
}

struct MenuItem {
  UINT id;
  std::wstring text;
};

// Separators have no text and are left out, so the expected lists name only real entries. Items
// are addressed by position, because a separator has no id of its own to look up.
std::vector<MenuItem> PopupItems(HMENU popup) {
  std::vector<MenuItem> items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    wchar_t text[80] = {};
    GetMenuStringW(popup, static_cast<UINT>(i), text, 80, MF_BYPOSITION);
    const UINT id = GetMenuItemID(popup, i);
    if (text[0] != L'\0') items.push_back({id, text});
  }
  return items;
}

}  // namespace

// The .rc file takes the table through the preprocessor: every text, with its
// escapes and backslashes, must come out as the core's copy of it.
TEST(resources, string_table_matches_the_core_table) {
  const std::vector<int> ids = TableIds();
  // Guards against a table that came out empty or cut short, with which the loop would pass
  // without checking much.
  ASSERT_GT(ids.size(), 40u);
  for (int id : ids) {
    SCOPED_TRACE(id);
    const wchar_t* core = LoadStringText(id);
    // Must stop the test here, as building a std::wstring from a null pointer is not allowed.
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(ResourceString(static_cast<UINT>(id)), std::wstring(core));
  }
  // Two fixed samples support the comparison, which alone would miss an error common to both
  // copies: this one has backslashes, the next has line breaks and must contain real CR and LF
  // characters.
  EXPECT_EQ(ResourceString(40016), L"Software\\Kelmor\\Vortaxa");
  EXPECT_NE(ResourceString(601).find(L"\r\nx(0) = y(0) = 0\r\n"), std::wstring::npos);
}

TEST(resources, menu_has_file_and_fractal_popups_with_their_commands) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  wchar_t name[80] = {};
  GetMenuStringW(menu, 0, name, 80, MF_BYPOSITION);
  EXPECT_STREQ(name, L"File");
  GetMenuStringW(menu, 1, name, 80, MF_BYPOSITION);
  EXPECT_STREQ(name, L"Fractal");

  const std::vector<MenuItem> file = PopupItems(GetSubMenu(menu, 0));
  const std::vector<MenuItem> expectedFile = {
      {40018, L"Open..."},      {40019, L"Save..."},    {40030, L"Load Palette..."},
      {40031, L"Slideshow..."}, {40028, L"Options..."}, {40005, L"About"},
      {40004, L"Exit"}};
  // Equal lengths are required before the loop, which uses one index for both lists.
  ASSERT_EQ(file.size(), expectedFile.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    EXPECT_EQ(file[i].id, expectedFile[i].id);
    EXPECT_EQ(file[i].text, expectedFile[i].text);
  }
  const std::vector<MenuItem> fractal = PopupItems(GetSubMenu(menu, 1));
  const std::vector<MenuItem> expectedFractal = {{40011, L"Type..."},
                                                 {40012, L"Parameters..."},
                                                 {40021, L"View..."},
                                                 {40029, L"Statistics"},
                                                 {40035, L"Clear Screen"}};
  ASSERT_EQ(fractal.size(), expectedFractal.size());
  for (std::size_t i = 0; i < fractal.size(); ++i) {
    EXPECT_EQ(fractal[i].id, expectedFractal[i].id);
    EXPECT_EQ(fractal[i].text, expectedFractal[i].text);
  }
  // A menu that belongs to no window is not freed by the system and has to be destroyed by hand.
  DestroyMenu(menu);
}

TEST(resources, menu_bar_description_words) {
  HMODULE module = GetModuleHandleW(nullptr);
  // Type 10 is RT_RCDATA, raw data that the resource compiler stores as written.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_MENU_BAR), MAKEINTRESOURCEW(10));
  ASSERT_NE(found, nullptr);
  // Two leading words and six entries of seven words make 44 words, or 88 bytes. The exact size is
  // required first because the loop below reads that many bytes.
  ASSERT_EQ(SizeofResource(module, found), 2u * (2 + 6 * 7));
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  std::vector<unsigned> words;
  words.reserve(2 + 6 * 7);
  // The words are stored with the low byte first: the bytes 0x46 and 0x9C give 0x9C46, which is
  // 40006.
  for (int i = 0; i < 2 + 6 * 7; ++i) words.push_back(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  const std::vector<unsigned> expected = {
      102, 6,     0xFFFE, 40006, 4,  24, 40007, 0, 0,     0xFFFE, 40013, 4,  24, 40015, 0,
      1,   0,     40025,  4,     16, 0,  0,     2, 1,     40026,  4,     16, 0,  0,     2,
      2,   40034, 4,      16,    0,  0,  2,     3, 40033, 4,      16,    0,  0,  2};
  EXPECT_EQ(words, expected);
}

TEST(resources, accelerators_bitmap_and_icon) {
  HMODULE module = GetModuleHandleW(nullptr);
  HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  ASSERT_NE(table, nullptr);
  // Has more room than the two entries expected, so an extra one would raise the count and not be
  // cut off unnoticed.
  ACCEL entries[8] = {};
  const int count = CopyAcceleratorTableW(table, entries, 8);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(entries[0].key, 'A');
  EXPECT_EQ(entries[0].cmd, 40005);
  EXPECT_EQ(entries[1].key, 'Q');
  EXPECT_EQ(entries[1].cmd, 1);
  // The mask keeps only the key type and the modifiers. Ctrl must be set, Alt and Shift must not,
  // and other flag bits do not matter.
  for (const ACCEL& entry : {entries[0], entries[1]}) {
    EXPECT_EQ(entry.fVirt & (FVIRTKEY | FCONTROL | FALT | FSHIFT), FVIRTKEY | FCONTROL);
  }

  // Loading as a DIB section keeps the colour depth of the resource. A device bitmap would take on
  // the display's depth, and GetObject could not fill the DIBSECTION below.
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(IDB_MENU_BAR_BUTTONS),
                                                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION dib{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBm.bmWidth, 64);
  EXPECT_EQ(dib.dsBm.bmHeight, 16);
  EXPECT_EQ(dib.dsBmih.biBitCount, 4);
  DeleteObject(bitmap);

  // The icon group lists its images: 16x16 at 4 bits, 32x32 at 8 bits.
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_APP), MAKEINTRESOURCEW(14));
  ASSERT_NE(group, nullptr);
  const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
  // The directory starts with six bytes, the last two of which hold the number of images. Entries
  // of 14 bytes follow, so the second begins at offset 20.
  ASSERT_EQ(dir[4] | (dir[5] << 8), 2);
  const unsigned char* first = dir + 6;
  const unsigned char* second = dir + 6 + 14;
  EXPECT_EQ(first[0], 16);
  // Within an entry, byte 0 is the width and bytes 6 and 7 are the bits per pixel, low byte first.
  EXPECT_EQ(first[6] | (first[7] << 8), 4);
  EXPECT_EQ(second[0], 32);
  EXPECT_EQ(second[6] | (second[7] << 8), 8);
  EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(IDI_APP)), nullptr);
}
