/*
 * Runs the slideshow on real picture files in a temporary folder, with a fake host that records
 * timers and navigation bar texts. StartSlideshow lists the folder, saves the current picture,
 * shows the first file and sets a timer; the tests then call ShowNextSlide themselves in place of
 * timer ticks. StopSlideshow or StopCalculation ends the show and brings the saved picture back.
 * Single-coloured files make it visible which picture is on show. The proposal of free file names
 * and the matching of name patterns are tested here too.
 */
#include "files/slideshow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "files/directory_listing.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 12;
constexpr unsigned kTimerId = 2;

// Records each picture the slideshow opens; the opening itself is the real one.
class SlideFractal : public TestFractal {
 public:
  struct Load {
    std::wstring path;
    bool animate;
  };
  using TestFractal::TestFractal;
  // The call is recorded before the file is opened, so attempts that fail appear in the list as
  // well.
  FileResult LoadFromFile(const std::wstring& path, bool animate) override {
    loads.push_back({path, animate});
    return TestFractal::LoadFromFile(path, animate);
  }
  std::vector<Load> loads;
};

// The loop also passes when there are no pixels at all, so the final IsValid keeps an empty
// picture from counting as a match.
bool AllPixels(const Picture& picture, Colorref color) {
  for (const Colorref c : picture.Pixels()) {
    if (c != color) return false;
  }
  return picture.IsValid();
}

// A path without a separator is already a bare name and comes back whole.
std::wstring NameOf(const std::wstring& path) {
  const std::size_t cut = LastSeparator(path);
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Members are built in the order they are declared, and both fractals are handed a surface and
// env.host, so those have to stand before them. The maker draws on a surface of its own, so saving
// test files never touches the picture or the surface under test.
struct SlideshowFixture : ::testing::Test {
  TestEnvironment env;
  TempDir dir;
  MemorySurface surface{kWidth, kHeight};
  SlideFractal fractal{surface, env.host};
  MemorySurface makerSurface{kWidth, kHeight};
  TestFractal maker{makerSurface, env.host};

  // Each test starts from a known colour, which makes it possible to tell whether the earlier
  // picture came back.
  SlideshowFixture() { fractal.picture.FillRect(PixelRect{0, 0, kWidth, kHeight}, kBefore); }

  // A real picture file of one colour, written by the program's own save.
  void SavePicture(const std::wstring& name, Colorref color) {
    maker.picture.FillRect(PixelRect{0, 0, kWidth, kHeight}, color);
    // A failed ASSERT leaves only this helper; the calling test goes on and fails later at what
    // depends on the file.
    ASSERT_EQ(maker.SaveToFile(dir.File(name)), 1);
  }
  std::vector<std::wstring> LoadedNames() const {
    std::vector<std::wstring> names;
    for (const auto& load : fractal.loads) names.push_back(NameOf(load.path));
    return names;
  }

  // None of the saved test pictures uses this colour, so it stands for the picture from before the
  // show.
  static constexpr Colorref kBefore = 0x00224466;
};
using slideshow = SlideshowFixture;

}  // namespace

TEST_F(slideshow, folder_of_one_picture_shows_it_at_every_tick) {
  SavePicture(L"Only.bmp", 0x000000FF);
  ASSERT_EQ(StartSlideshow(fractal, dir.File(L"Only.bmp"), kTimerId, false), 1);
  EXPECT_TRUE(AllPixels(fractal.picture, 0x000000FF));
  EXPECT_TRUE(AllPixels(surface.Shown(), 0x000000FF));
  ASSERT_EQ(env.host.Timers().size(), 1u);
  EXPECT_TRUE(env.host.Timers()[0].set);
  EXPECT_EQ(env.host.Timers()[0].id, kTimerId);
  EXPECT_EQ(env.host.Timers()[0].period, 2000u);
  EXPECT_EQ(fractal.slideshow.timer, kTimerId);

  for (int tick = 0; tick < 3; ++tick) {
    // Painting over the picture first proves that the tick really loads the file again, since
    // otherwise the blue would remain.
    fractal.picture.FillRect(PixelRect{0, 0, kWidth, kHeight}, 0x00FF0000);
    EXPECT_EQ(ShowNextSlide(fractal), 1);
    EXPECT_TRUE(AllPixels(fractal.picture, 0x000000FF)) << tick;
    // The index already points past the only file, and the next tick wraps it back to the start.
    EXPECT_EQ(fractal.slideshow.next, 1);
  }
  // One load by the start and one for each of the three ticks.
  ASSERT_EQ(fractal.loads.size(), 4u);
  EXPECT_FALSE(fractal.loads[0].animate);  // the first picture comes without animation
  EXPECT_TRUE(fractal.loads[1].animate);
  EXPECT_EQ(fractal.loads[3].path, dir.File(L"Only.bmp"));
}

TEST_F(slideshow, prefix_question_and_sort_order) {
  for (const wchar_t* name : {L"Mandelbrot001.bmp", L"JuliaX.bmp", L"alpha.bmp", L"julia2.bmp",
                              L"Julia007.bmp", L"Julia.bmp", L"Zeta.bmp"}) {
    SavePicture(name, 0x00010203);
  }
  // The contents are a proper bitmap, so only the name can keep this file out of the list.
  SavePicture(L"notes.txt", 0x00010203);
  std::filesystem::create_directory(dir.Path() / L"Julia9.bmp");  // a folder is no picture

  // With onlyThisType the digits at the end of "Julia007" are dropped and "Julia" becomes the
  // prefix. It matches "julia2.bmp" because matching ignores case, but sorting does not, so that
  // name comes last. "Julia.bmp" precedes "Julia007.bmp" because a dot sorts before a zero.
  struct Case {
    bool onlyThisType;
    std::wstring patternEnd;
    std::vector<std::wstring> names;
  } cases[] = {
      {true, L"Julia*.bmp", {L"Julia.bmp", L"Julia007.bmp", L"JuliaX.bmp", L"julia2.bmp"}},
      {false,
       std::wstring(1, PathSeparator()) + L"*.bmp",
       {L"Julia.bmp", L"Julia007.bmp", L"JuliaX.bmp", L"Mandelbrot001.bmp", L"Zeta.bmp",
        L"alpha.bmp", L"julia2.bmp"}},
  };
  for (const Case& c : cases) {
    // Loads are cleared for each case and the show is stopped at its end, so the names checked
    // belong to this start alone.
    fractal.loads.clear();
    ASSERT_EQ(StartSlideshow(fractal, dir.File(L"Julia007.bmp"), kTimerId, c.onlyThisType), 1);
    const std::wstring& pattern = fractal.slideshow.pattern;
    ASSERT_GE(pattern.size(), c.patternEnd.size());
    EXPECT_EQ(pattern.substr(pattern.size() - c.patternEnd.size()), c.patternEnd);
    ASSERT_TRUE(fractal.slideshow.files.has_value());
    EXPECT_EQ(*fractal.slideshow.files, c.names) << c.onlyThisType;
    EXPECT_EQ(fractal.slideshow.count, static_cast<int>(c.names.size()));
    // It starts with the first name of the list, not the chosen file.
    EXPECT_EQ(LoadedNames(), std::vector<std::wstring>{c.names.front()});
    StopSlideshow(fractal);
  }
}

TEST_F(slideshow, file_names_compare_by_code_unit) {
  struct Case {
    std::wstring a, b;
    int order;
  } cases[] = {
      {L"Zeta.bmp", L"alpha.bmp", -1},  // upper case first
      {L"alpha.bmp", L"Zeta.bmp", 1},
      {L"Julia.bmp", L"Julia.bmp", 0},
      {L"Julia", L"Julia.bmp", -1},
      {L"Julia.bmp", L"Julia007.bmp", -1},
      // A character beyond the 16-bit range sorts by its UTF-16 units, below U+FFFD.
      {L"\U00010000.bmp", L"\uFFFD.bmp", -1},
  };
  // U+10000 is the larger code point, but in UTF-16 it begins with the unit D800, which is below
  // FFFD. Where wchar_t has 32 bits, a plain comparison of the strings would give the opposite
  // order.
  for (const Case& c : cases) EXPECT_EQ(CompareFileNames(c.a, c.b), c.order);
}

TEST_F(slideshow, navigation_bar_shows_names_only_from_100_ms) {
  SavePicture(L"A.bmp", 0x00000011);
  SavePicture(L"B.file.bmp", 0x00000022);
  // Start, two ticks and the stop give the four texts at 100 ms: A, B, A again and then the title.
  // At 50 ms only the title is set. Only the last extension is removed, so "B.file.bmp" shows as
  // "B.file".
  struct Case {
    int delay;
    std::vector<std::wstring> texts;
  } cases[] = {
      {50, {L"<title>"}},
      {100, {L"A", L"B.file", L"A", L"<title>"}},
  };
  for (const Case& c : cases) {
    FakeHost host;  // a fresh record for each delay
    SlideFractal f(surface, host);
    f.slideshowDelay = c.delay;
    ASSERT_EQ(StartSlideshow(f, dir.File(L"A.bmp"), kTimerId, false), 1);
    EXPECT_EQ(ShowNextSlide(f), 1);
    EXPECT_EQ(ShowNextSlide(f), 1);
    StopSlideshow(f);
    EXPECT_EQ(host.NavBarTexts(), c.texts) << c.delay;
    EXPECT_EQ(host.Timers()[0].period, static_cast<unsigned>(c.delay));
  }
}

// Both ways of ending have to leave the same state. The second round also shows that a new show
// can start after an earlier one has ended.
TEST_F(slideshow, ending_restores_the_earlier_picture) {
  SavePicture(L"A.bmp", 0x00000011);
  enum Ender { kStopSlideshow, kStopCalculation };
  for (const Ender ender : {kStopSlideshow, kStopCalculation}) {
    fractal.picture.FillRect(PixelRect{0, 0, kWidth, kHeight}, kBefore);
    // Unlike the picture, this number is not expected to return: after the show it has to equal
    // typeId.
    fractal.fileTypeId = 42;
    ASSERT_EQ(StartSlideshow(fractal, dir.File(L"A.bmp"), kTimerId, false), 1);
    EXPECT_TRUE(AllPixels(surface.Shown(), 0x00000011));
    if (ender == kStopSlideshow) {
      EXPECT_TRUE(StopSlideshow(fractal));
    } else {
      fractal.StopCalculation();
    }
    EXPECT_TRUE(AllPixels(fractal.picture, kBefore)) << ender;
    EXPECT_TRUE(AllPixels(surface.Shown(), kBefore)) << ender;
    EXPECT_EQ(fractal.slideshow.timer, 0u);
    EXPECT_FALSE(fractal.slideshow.files.has_value());
    EXPECT_FALSE(fractal.slideshow.savedPicture.has_value());
    EXPECT_EQ(fractal.fileTypeId, fractal.typeId);
    // The host's record grows through both rounds, so only its last entry tells about this ending:
    // the slideshow's timer was removed.
    const auto timers = env.host.Timers();
    ASSERT_FALSE(timers.empty());
    EXPECT_FALSE(timers.back().set);
    EXPECT_EQ(timers.back().id, kTimerId);
    EXPECT_EQ(ShowNextSlide(fractal), 3);  // no list any more
  }
  // A second stop finds nothing to do.
  const std::size_t calls = env.host.Timers().size();
  // With no show running, stopping still succeeds but must not call the host to remove a timer
  // again.
  EXPECT_TRUE(StopSlideshow(fractal));
  EXPECT_EQ(env.host.Timers().size(), calls);
}

TEST_F(slideshow, folder_without_pictures_starts_nothing) {
  SavePicture(L"notes.txt", 0x00010203);
  // A folder whose name fits the pattern must not be listed as a picture.
  std::filesystem::create_directory(dir.Path() / L"folder.bmp");
  // The first path lies in a folder that holds no pictures, the second in a folder that does not
  // exist. Both give 3, and since nothing was started, no load, timer or saved picture may be left
  // over.
  for (const std::wstring& path :
       {dir.File(L"x.bmp"), dir.File(L"missing") + std::wstring(1, PathSeparator()) + L"x.bmp"}) {
    EXPECT_EQ(StartSlideshow(fractal, path, kTimerId, false), 3);
    EXPECT_TRUE(fractal.loads.empty());
    EXPECT_TRUE(env.host.Timers().empty());
    EXPECT_FALSE(fractal.slideshow.files.has_value());
    EXPECT_FALSE(fractal.slideshow.savedPicture.has_value());
    EXPECT_TRUE(AllPixels(fractal.picture, kBefore));
  }
  EXPECT_EQ(ShowNextSlide(fractal), 3);
}

TEST_F(slideshow, vanished_or_broken_file_is_skipped_at_its_tick) {
  SavePicture(L"A.bmp", 0x00000011);
  SavePicture(L"B.bmp", 0x00000022);
  {
    // The inner scope closes the file, so its text is written out before the slideshow opens it.
    UniqueFile broken = OpenFile(dir.File(L"C.bmp"), "wb");
    ASSERT_TRUE(broken);
    std::fputs("not a bitmap", broken.get());
  }
  // The list is made once, at the start. B is removed only afterwards and stays in it, and C is in
  // it because listing goes by name and does not look at the contents.
  ASSERT_EQ(StartSlideshow(fractal, dir.File(L"A.bmp"), kTimerId, false), 1);
  ASSERT_TRUE(RemoveFile(dir.File(L"B.bmp")));
  // A file that cannot be shown gives 5 but still uses up its tick, so the show moves on to C and
  // then round to A.
  EXPECT_EQ(ShowNextSlide(fractal), 5);
  EXPECT_TRUE(AllPixels(fractal.picture, 0x00000011));  // the previous picture stays
  EXPECT_EQ(ShowNextSlide(fractal), 5);
  EXPECT_EQ(ShowNextSlide(fractal), 1);  // round again to A
  EXPECT_EQ(LoadedNames(), (std::vector<std::wstring>{L"A.bmp", L"B.bmp", L"C.bmp", L"A.bmp"}));
  // Failed slides must not end the show, so the timer is still set.
  EXPECT_NE(fractal.slideshow.timer, 0u);
}

TEST_F(slideshow, a_picture_replaced_by_junk_during_the_show_is_skipped) {
  SavePicture(L"A.bmp", 0x00000011);
  SavePicture(L"B.bmp", 0x00000022);
  ASSERT_EQ(StartSlideshow(fractal, dir.File(L"A.bmp"), kTimerId, false), 1);
  // Replacing files between ticks shows that each slide is read afresh from disk. The order is A,
  // then the junk B, then the emptied A, then B again once it is good, and the last good picture
  // stays up through both failures.
  dir.Write(L"B.bmp", "BM and then nothing a decoder takes");
  EXPECT_EQ(ShowNextSlide(fractal), 5);
  EXPECT_TRUE(AllPixels(fractal.picture, 0x00000011));
  dir.Write(L"A.bmp", "");  // emptied
  EXPECT_EQ(ShowNextSlide(fractal), 5);
  EXPECT_TRUE(AllPixels(fractal.picture, 0x00000011));
  SavePicture(L"B.bmp", 0x00000033);  // and a good picture again
  EXPECT_EQ(ShowNextSlide(fractal), 1);
  EXPECT_TRUE(AllPixels(fractal.picture, 0x00000033));
  EXPECT_TRUE(StopSlideshow(fractal));
  // The saved picture is the one from before the show, not the last slide, and the failed loads in
  // between have not disturbed it.
  EXPECT_TRUE(AllPixels(fractal.picture, kBefore));
}

TEST_F(slideshow, a_folder_of_more_than_999_pictures_shows_the_first_999_in_order) {
  SavePicture(L"0000.bmp", 0x00000011);
  // One file is saved properly and its bytes are copied for the other 1001, which makes 1002
  // pictures with names from 0000 to 1001.
  const std::string bytes = ReadFileBytes(dir.File(L"0000.bmp"));
  for (int n = 1; n <= 1001; ++n) {
    wchar_t name[16];
    std::swprintf(name, 16, L"%04d.bmp", n);
    dir.Write(name, bytes);
  }
  ASSERT_EQ(StartSlideshow(fractal, dir.File(L"0500.bmp"), kTimerId, false), kFileSuccess);
  EXPECT_EQ(fractal.slideshow.count, 999);
  ASSERT_EQ(fractal.slideshow.files->size(), 999u);
  EXPECT_TRUE(std::is_sorted(fractal.slideshow.files->begin(), fractal.slideshow.files->end()));
  EXPECT_EQ(LoadedNames().front(), fractal.slideshow.files->front());
  // The start has shown the first name, 998 ticks show the rest, and tick 999 comes back to the
  // first.
  for (int tick = 0; tick < 999; ++tick) ASSERT_EQ(ShowNextSlide(fractal), kFileSuccess) << tick;
  EXPECT_EQ(NameOf(fractal.loads.back().path), fractal.slideshow.files->front()) << "round again";
  StopSlideshow(fractal);
}

TEST_F(slideshow, list_holds_at_most_max_file_number_names) {
  for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp", L"d.bmp", L"e.bmp"}) {
    SavePicture(name, 0x00000011);
  }
  // maxFileNumber also limits the length of the list, here to three of the five files.
  fractal.maxFileNumber = 3;
  ASSERT_EQ(StartSlideshow(fractal, dir.File(L"a.bmp"), kTimerId, false), 1);
  EXPECT_EQ(fractal.slideshow.count, 3);
  EXPECT_EQ(fractal.slideshow.files->size(), 3u);
}

TEST_F(slideshow, long_paths_are_cut_to_260_characters) {
  // A prefix too long for the pattern gives way to "*.bmp".
  const std::wstring longName(300, L'J');
  // 3 means that no picture was found: the folder is empty, and the named file itself does not
  // have to exist for the search.
  EXPECT_EQ(StartSlideshow(fractal, dir.File(longName + L".bmp"), kTimerId, true), 3);
  EXPECT_LE(fractal.slideshow.pattern.size(), 260u);
  EXPECT_EQ(fractal.slideshow.pattern.substr(fractal.slideshow.pattern.size() - 5), L"*.bmp");
#ifndef _WIN32
  // Folder and name together beyond 260: the cut path names no file.
  const std::wstring name = std::wstring(240, L'k') + L".bmp";
  // The name takes 244 characters, so this holds only if the folder with its separator takes at
  // least 17; otherwise nothing would be cut.
  ASSERT_GT(dir.File(name).size(), 260u);
  SavePicture(name, 0x00000011);
  // The file is listed, but opening it under the cut path fails with 5. The show goes on
  // regardless, and the next tick fails the same way.
  EXPECT_EQ(StartSlideshow(fractal, dir.File(name), kTimerId, false), 5);
  ASSERT_EQ(fractal.loads.size(), 1u);
  EXPECT_EQ(fractal.loads[0].path.size(), 260u);
  EXPECT_EQ(ShowNextSlide(fractal), 5);
  EXPECT_TRUE(AllPixels(fractal.picture, kBefore));
#endif
}

TEST_F(slideshow, failed_timer_ends_the_show_at_once) {
  SavePicture(L"A.bmp", 0x00000011);
  // The result is still 1 although no timer could be set, so a caller cannot tell from it that the
  // show is running. The list is gone and the earlier picture is back.
  EXPECT_EQ(StartSlideshow(fractal, dir.File(L"A.bmp"), 0, false), 1);  // the fake host fails id 0
  EXPECT_EQ(fractal.slideshow.timer, 0u);
  EXPECT_FALSE(fractal.slideshow.files.has_value());
  EXPECT_TRUE(AllPixels(fractal.picture, kBefore));
}

TEST_F(slideshow, proposed_names) {
  fractal.imagePath = dir.Path().wstring();
  wchar_t buffer[Fractal::kPathCapacity];
  // Files stay in the folder from one row to the next, so the order of the rows matters: "Test004"
  // is proposed only because 001 and 002 were saved a row earlier. A file of another type with the
  // number 003 does not take that number. The capacity counts the terminator: 6 leaves five
  // characters, three for the digits and two for the name.
  struct Case {
    std::vector<std::wstring> files;
    int capacity;
    std::wstring proposal;
  } cases[] = {
      {{}, 260, L"Test001"},
      {{L"Test001.bmp", L"Test002.bmp", L"Mandelbrot003.bmp"}, 260, L"Test003"},
      {{L"TEST003.BMP"}, 260, L"Test004"},  // names match in any letter case
      {{L"Test004.bmp", L"Test005.bmp"}, 260, L"Test006"},
      {{}, 6, L"Te001"},  // the type name gives way to the number
  };
  for (const Case& c : cases) {
    for (const std::wstring& file : c.files) SavePicture(file, 0);
    EXPECT_TRUE(ProposeFileName(fractal, buffer, c.capacity));
    EXPECT_EQ(std::wstring(buffer), c.proposal);
  }

  // No test beyond the highest number: it is proposed even when it exists.
  fractal.maxFileNumber = 7;
  SavePicture(L"Test006.bmp", 0);
  SavePicture(L"Test007.bmp", 0);
  EXPECT_TRUE(ProposeFileName(fractal, buffer, 260));
  EXPECT_EQ(std::wstring(buffer), L"Test007");

  // In a folder that does not exist no name is taken, so the first number is proposed rather than
  // an error returned.
  fractal.imagePath = dir.File(L"missing");
  EXPECT_TRUE(ProposeFileName(fractal, buffer, 260));
  EXPECT_EQ(std::wstring(buffer), L"Test001");

  // Three digits and a terminator need four places. The marker shows that a refusal also empties
  // the buffer, so no old text is left to be mistaken for a proposal.
  buffer[0] = L'x';
  EXPECT_FALSE(ProposeFileName(fractal, buffer, 3));  // no room for the number
  EXPECT_EQ(buffer[0], L'\0');
}

TEST(directory_listing, pattern_matching_ignores_letter_case) {
  // A star also stands for no characters, while a question mark needs exactly one. In "xxaxxbab"
  // the first b after an a is not the end of the name, so the matcher has to let the star take
  // more and try again until the last b. The whole name has to match, which rules out "a.bmp.txt".
  struct Case {
    const wchar_t* pattern;
    const wchar_t* name;
    bool match;
  } cases[] = {
      {L"Julia*.bmp", L"julia.BMP", true},
      {L"Julia*.bmp", L"JuliaX.bmp", true},
      {L"Julia*.bmp", L"Mandelbrot001.bmp", false},
      {L"*.bmp", L".bmp", true},
      {L"*.bmp", L"a.bmp.txt", false},
      {L"a?c", L"abc", true},
      {L"a?c", L"ac", false},
      {L"*a*b", L"xxaxxbab", true},
      {L"*", L"", true},
      {L"x", L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}
