/*
 * Checks the reading of palette files in three formats: plain number triples, GIMP palettes and
 * colour maps. The tests go through Parse, which also checks that the return value and the fault
 * text agree. Faulty files must give no colours and a fault naming the cause, while overlong ones
 * are cut to the palette's capacity.
 */
#include "render/palette_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_io.h"

namespace {

// Clears the fault first because success is recognised by its staying empty.
std::vector<Colorref> Parse(const std::wstring& name, const std::string& text, std::string* fault) {
  std::vector<Colorref> colors;
  fault->clear();
  const bool ok = ParsePaletteFile(name, reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size(), &colors, fault);
  EXPECT_EQ(ok, fault->empty()) << *fault;
  return colors;
}

constexpr Colorref kRed = MakeRgb(255, 0, 0);
constexpr Colorref kBlue = MakeRgb(0, 0, 255);

TEST(palette_files, each_format_reads_its_colours) {
  // In the plain format a word ends the reading, so the second colour is lost after "red", and
  // values keep their low byte: 511 becomes 255 and 256 becomes 0. The GIMP header counts even
  // under a .pal name, and the .MAP extension is matched regardless of case.
  const struct {
    const wchar_t* name;
    const char* text;
    std::vector<Colorref> colors;
  } cases[] = {
      // The program's own format, as its Load Palette reads it.
      {L"a.pal", "255 0 0\n0 0 255\n", {kRed, kBlue}},
      {L"a.pal", "255 0 0 0 0 255", {kRed, kBlue}},
      {L"a.pal", "255 0 0 red\n0 0 255\n", {kRed}},
      {L"a", "511 256 0\n", {MakeRgb(255, 0, 0)}},
      // GIMP: header, name and columns, comments, colour names.
      {L"a.gpl",
       "GIMP Palette\nName: Two\nColumns: 2\n# a comment\n255   0   0\tRed\n  0   0 255 Blue\n",
       {kRed, kBlue}},
      {L"any.pal", "GIMP Palette\r\nName: x\r\n255 0 0\r\n", {kRed}},
      // Colour maps: a comment after the colour, comment lines, blank lines.
      {L"a.MAP", "; made by hand\n255 0 0 the red\n\n  0 0 255   ; blue\n", {kRed, kBlue}},
  };
  for (const auto& c : cases) {
    std::string fault;
    EXPECT_EQ(Parse(c.name, c.text, &fault), c.colors) << ToUtf8(c.name) << ": " << c.text;
  }
}

TEST(palette_files, a_file_without_colours_or_with_a_bad_line_is_refused) {
  const struct {
    const wchar_t* name;
    const char* text;
    const char* fault;
  } cases[] = {
      {L"passwd", "root:x:0:0:root:/root:/bin/bash\n", "no colour"},
      {L"a.pal", "1 2", "no colour"},
      {L"a.pal", "", "no colour"},
      {L"a.gpl", "GIMP Palette\nName: empty\n# nothing\n", "no colour"},
      {L"a.map", "255 0 0\n256 0 0\n", "line 2"},
      {L"a.map", "255 0\n", "line 1"},
      {L"a.map", "12abc 0 0\n", "line 1"},
      {L"a.gpl", "GIMP Palette\nName: x\nred 1 2 3\n", "line 3"},
  };
  for (const auto& c : cases) {
    std::string fault;
    EXPECT_TRUE(Parse(c.name, c.text, &fault).empty()) << c.text;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << ": " << fault;
  }
}

TEST(palette_files, at_most_the_colours_a_palette_holds) {
  std::string map;
  for (int i = 0; i < 5000; ++i) map += "1 2 3\n";
  std::string fault;
  EXPECT_EQ(Parse(L"big.map", map, &fault).size(), 4096u);
}

}  // namespace
