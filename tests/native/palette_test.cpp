/*
 * Checks the table that turns an index into a colour, whether it is built in, set from an array or
 * read from a text file. Lookups cycle through whatever table is present, and a failed load leaves
 * the old one in place. The last test follows the choice a fractal makes when constructed: the
 * file named in the settings, or the built-in colours if that gives none.
 */
#include "engine/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/fractal.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace {

Colorref BuiltIn(int entry) {
  Colorref table[kBuiltInColorCount];
  BuildBuiltInColors(table);
  return table[entry];
}

// The TempDir lives only inside this call, so the palette has to hold its own colours afterwards.
int LoadText(const std::string& text, Palette* palette, int maxCount = kPaletteFileMaxColors) {
  TempDir dir;
  return palette->LoadFile(dir.Write(L"test.pal", text), maxCount);
}

}  // namespace

TEST(palette, built_in_table_telling_entries) {
  struct Case {
    int entry;
    Colorref color;
  };
  // Colours are written as 0x00BBGGRR. The table has three runs of 85 entries, from blue to
  // yellow, to red and back to blue, and each run ends on the colour the next begins with: entries
  // 84 and 85 are equal, as are 169 and 170, and 254 equals 0.
  const Case cases[] = {{0, 0x00FC0000},   {1, 0x00F80404},   {3, 0x00F00808},   {84, 0x0000FCFC},
                        {85, 0x0000FCFC},  {127, 0x00007CFC}, {169, 0x000000FC}, {170, 0x000000FC},
                        {212, 0x007C007C}, {254, 0x00FC0000}};
  for (const Case& c : cases) EXPECT_EQ(BuiltIn(c.entry), c.color) << "entry " << c.entry;
}

TEST(palette, ramp_rises_by_four_with_21_repeats) {
  int repeats = 0;
  for (int t = 1; t < 85; ++t) {
    const int step = kBuiltInRamp[t] - kBuiltInRamp[t - 1];
    EXPECT_TRUE(step == 0 || step == 4) << t;
    if (step == 0) ++repeats;
  }
  // Of the 84 steps 63 rise by 4, which gives 63 * 4 = 252 at the end and so a start at 0.
  EXPECT_EQ(repeats, 21);
  EXPECT_EQ(kBuiltInRamp[84], 252);
}

TEST(palette, color_at_cycles_and_falls_back_to_black) {
  Palette palette;
  EXPECT_EQ(palette.ColorAt(5), kBlack);
  Colorref table[kBuiltInColorCount];
  BuildBuiltInColors(table);
  ASSERT_EQ(palette.SetColors(table, kBuiltInColorCount), 1);
  EXPECT_EQ(palette.ColorAt(255), table[0]);
  EXPECT_EQ(palette.ColorAt(256), table[1]);
  EXPECT_EQ(palette.ColorAt(510), table[0]);
}

TEST(palette, set_colors_counts) {
  Palette palette;
  const Colorref one[1] = {0x123456};
  EXPECT_EQ(palette.SetColors(one, 1), 1);
  EXPECT_EQ(palette.colorCount, 1);
  // The count is 16-bit signed: 65537 is 1, 0 and 32768 (negative) give no table.
  EXPECT_EQ(palette.SetColors(one, 0), 2);
  EXPECT_EQ(palette.colorCount, 0);
  EXPECT_EQ(palette.ColorAt(0), kBlack);
  // The array holds a single colour, so the count must be narrowed before anything is copied:
  // 65537 - 65536 = 1 copies one entry, while 32768 turns into -32768 and copies none.
  EXPECT_EQ(palette.SetColors(one, 32768), 2);
  EXPECT_EQ(palette.SetColors(one, 65537), 1);
  EXPECT_EQ(palette.colorCount, 1);
}

TEST(palette, file_format_cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Colorref> colors;
  };
  // Numbers are read in threes across blanks and line ends, up to the first thing that is no
  // number; an incomplete last group is dropped. Of each number the low eight bits count, so 300
  // gives 300 - 256 = 44, and a saturated one gives 255.
  const Case cases[] = {
      {"three lines", "255 0 0\n0 255 0\n0 0 255\n", {0x0000FF, 0x00FF00, 0xFF0000}},
      {"word stops after first colour", "255 0 0 red\n0 255 0\n", {0x0000FF}},
      {"six numbers on a line", "10 20 30 40 50 60", {MakeRgb(10, 20, 30), MakeRgb(40, 50, 60)}},
      {"two numbers only", "1 2", {}},
      {"low eight bits", "511 256 300\n", {MakeRgb(255, 0, 44)}},
      {"tabs and CRLF", "1\t2\r\n3\r\n\r\n4 5 6", {MakeRgb(1, 2, 3), MakeRgb(4, 5, 6)}},
      {"negative wraps like scanf", "-1 0 0", {MakeRgb(255, 0, 0)}},
      {"huge number saturates", "99999999999999999999999 0 0", {MakeRgb(255, 0, 0)}},
      {"empty file", "", {}},
      {"utf16 text reads nothing",
       std::string("\xFF\xFE"
                   "1\0 \0"
                   "2\0 \0"
                   "3\0",
                   12),
       {}},
  };
  for (const Case& c : cases) {
    Palette palette;
    const int count = LoadText(c.text, &palette);
    ASSERT_EQ(count, static_cast<int>(c.colors.size())) << c.name;
    EXPECT_EQ(palette.colorCount, count) << c.name;
    for (int i = 0; i < count; ++i) EXPECT_EQ(palette.colors[i], c.colors[i]) << c.name << " " << i;
  }
}

TEST(palette, grey_file_of_256_entries_wraps_at_256) {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    text += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\n";
  }
  Palette palette;
  ASSERT_EQ(LoadText(text, &palette), 256);
  EXPECT_EQ(palette.ColorAt(255), MakeRgb(255, 255, 255));
  // Black here is entry 0 of the file, not the fallback for an empty table: with 256 entries index
  // 256 wraps to 0, where the built-in 255 would give entry 1.
  EXPECT_EQ(palette.ColorAt(256), kBlack);
}

TEST(palette, load_limits_and_failures_keep_the_table) {
  Palette palette;
  const Colorref one[1] = {0x00ABCDEF};
  palette.SetColors(one, 1);
  EXPECT_EQ(palette.LoadFile(L"", 10), 0);
  TempDir dir;
  EXPECT_EQ(palette.LoadFile(dir.File(L"missing.pal"), 10), 0);
  EXPECT_EQ(palette.LoadFile(dir.Write(L"x.pal", "1 2 3"), 0), 0);
  EXPECT_EQ(palette.colorCount, 1);
  EXPECT_EQ(palette.ColorAt(0), 0x00ABCDEFu);

  std::string many;
  for (int i = 0; i < 5000; ++i) many += "1 2 3\n";
  EXPECT_EQ(palette.LoadFile(dir.Write(L"many.pal", many), kPaletteFileMaxColors), 4096);
}

TEST(palette, reader_survives_hostile_files) {
  std::string junk;
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
  const std::string longLine = "1 2 " + std::string(10 * 1024 * 1024, '7') + " 4 5 6\n";
  Palette palette;
  EXPECT_GE(LoadText(junk, &palette), 0);
  EXPECT_EQ(LoadText(longLine, &palette), 2);  // the long run saturates to 255
  EXPECT_EQ(palette.colors[0], MakeRgb(1, 2, 255));
}

TEST(palette, rebuild_uses_file_named_in_settings_or_the_built_in_table) {
  TestEnvironment env;
  MemorySurface surface(8, 8);
  {
    TestFractal fractal(surface, env.host);
    EXPECT_EQ(fractal.palette.colorCount, 255);
    EXPECT_EQ(fractal.palette.ColorAt(0), 0x00FC0000u);
    EXPECT_TRUE(fractal.palettePath.empty());
  }
  TempDir dir;
  const std::wstring good = dir.Write(L"good.pal", "9 8 7\n");
  SettingsKey settings;
  // Written before the fractal is constructed, because the constructor is where the palette is
  // chosen.
  ASSERT_TRUE(settings.WriteString(L"Palette", good.c_str()));
  {
    TestFractal fractal(surface, env.host);
    EXPECT_EQ(fractal.palettePath, good);
    EXPECT_EQ(fractal.palette.colorCount, 1);
    EXPECT_EQ(fractal.palette.ColorAt(3), MakeRgb(9, 8, 7));
  }
  // Two numbers make no colour, so the load yields 0 and the built-in table is used.
  const std::wstring empty = dir.Write(L"empty.pal", "1 2");
  ASSERT_TRUE(settings.WriteString(L"Palette", empty.c_str()));
  TestFractal fractal(surface, env.host);
  EXPECT_EQ(fractal.palette.colorCount, 255);
  std::wstring stored;
  ASSERT_TRUE(settings.ReadString(L"Palette", &stored, 520));
  EXPECT_EQ(stored, empty);  // the setting itself is never changed
}
