/*
 * Drives the fractal base class through its construction defaults, stored options, zoom history,
 * drawing primitives and the plotting of diagonal blocks. A test builds a fake environment, then
 * an in-memory surface, then a fractal on top of both, and checks the fractal's fields along with
 * the pixels of its picture and of the surface. The order matters, because the constructor already
 * reads the stored options and the clock. For diagonals, one helper lists the expected pixels and
 * two more compare them with the plotted result, with the running flag set by hand instead of by a
 * calculation thread.
 */
#include "engine/fractal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/random.h"
#include "tests/support/fakes.h"

namespace {

// The root class as it stands before any type constructor runs.
class BareFractal : public Fractal {
 public:
  using Fractal::Fractal;
  // The thread has to end while this class's Calculate can still be called; once this body is done
  // the object is only a Fractal.
  ~BareFractal() override { EndCalculationThread(); }
  int Calculate() override { return 0; }
};

// Returns void because a failing ASSERT_TRUE leaves its function without a value. It leaves only
// this helper, so the calling test carries on.
void WriteDword(const wchar_t* name, std::uint32_t value) {
  SettingsKey settings;
  ASSERT_TRUE(settings.WriteDword(name, value));
}

std::uint32_t StoredDword(const wchar_t* name) {
  SettingsKey settings;
  // A start value that no test expects, so a read that leaves it untouched cannot pass for a
  // stored 0 or 1.
  std::uint32_t value = 0xDEADBEEF;
  EXPECT_TRUE(settings.ReadDword(name, &value)) << "missing value";
  return value;
}

}  // namespace

TEST(fractal, new_object_defaults) {
  // Locals are destroyed in reverse order, so the fractal goes first, while the surface and the
  // host it was given still exist.
  TestEnvironment env;
  MemorySurface surface(240, 268);
  BareFractal fractal(surface, env.host);
  EXPECT_EQ(fractal.typeName, L"Unknown");
  EXPECT_EQ(fractal.typeId, 0);
  EXPECT_TRUE(fractal.fileParameters.empty());
  EXPECT_EQ(fractal.fileParametersLimit, 255);
  EXPECT_EQ(fractal.width, 240);
  EXPECT_EQ(fractal.height, 268);
  // The first view has one plane unit per pixel around the origin: 240 / 2 = 120 to the left and
  // right, 268 / 2 = 134 up and down.
  EXPECT_EQ(fractal.view.xmin, -120.0);
  EXPECT_EQ(fractal.view.ymax, 134.0);
  EXPECT_TRUE(fractal.fileView.Equals(fractal.view));
  EXPECT_FALSE(fractal.alarm);
  EXPECT_TRUE(fractal.animZoom);
  EXPECT_TRUE(fractal.randomColor);
  EXPECT_EQ(fractal.animZoomSleep, 30);
  EXPECT_EQ(fractal.slideshowDelay, 2000);
  EXPECT_EQ(fractal.imagePath, L"My Documents\\Vortaxa");
  EXPECT_EQ(fractal.maxFileNumber, 999);
  EXPECT_EQ(fractal.historyCount, 0);
  EXPECT_EQ(fractal.historyCapacity, 16);
  EXPECT_EQ(fractal.slideshow.timer, 0u);
  EXPECT_FALSE(fractal.running);
  EXPECT_FALSE(fractal.finished);
  EXPECT_FALSE(fractal.HasThread());
  EXPECT_TRUE(fractal.picture.IsValid());
  EXPECT_TRUE(fractal.animationPicture.IsValid());
}

TEST(fractal, stored_options_are_read_at_construction) {
  struct Case {
    const char* name;
    std::uint32_t alarm, animZoom, animZoomSleep, slideshowDelay;
    bool expectAlarm, expectAnimZoom;
    int expectSleep, expectDelay;
  };
  // The switches are on for any nonzero value, here 5 and 7. The two numbers differ at zero: a
  // sleep of 0 is taken as it is, while a delay of 0 falls back to 2000. 0xFFFFFFFF is -1 as a
  // signed number and falls back too.
  const Case cases[] = {
      {"alarm 5 is on", 5, 0, 10, 1500, true, false, 10, 1500},
      {"delay 0 keeps 2000, sleep 0 is 0", 0, 1, 0, 0, false, true, 0, 2000},
      {"negative delay keeps 2000", 1, 7, 45, 0xFFFFFFFFu, true, true, 45, 2000},
  };
  for (const Case& c : cases) {
    TestEnvironment env;
    // Stored before the fractal exists, because its constructor is what reads the options. Each
    // case has its own environment, so no value is left over from the case before.
    WriteDword(L"Alarm", c.alarm);
    WriteDword(L"AnimZoom", c.animZoom);
    WriteDword(L"AnimZoomSleep", c.animZoomSleep);
    WriteDword(L"SlideshowDelay", c.slideshowDelay);
    SettingsKey settings;
    ASSERT_TRUE(settings.WriteString(L"ImagePath", L"\\Storage Card\\Pictures"));
    MemorySurface surface(16, 16);
    BareFractal fractal(surface, env.host);
    EXPECT_EQ(fractal.alarm, c.expectAlarm) << c.name;
    EXPECT_EQ(fractal.animZoom, c.expectAnimZoom) << c.name;
    EXPECT_EQ(fractal.animZoomSleep, c.expectSleep) << c.name;
    EXPECT_EQ(fractal.slideshowDelay, c.expectDelay) << c.name;
    EXPECT_EQ(fractal.imagePath, L"\\Storage Card\\Pictures") << c.name;
  }
}

TEST(fractal, stop_writes_the_three_options_and_normalises_alarm) {
  TestEnvironment env;
  WriteDword(L"Alarm", 7);
  MemorySurface surface(16, 16);
  TestFractal fractal(surface, env.host);
  // No calculation was started, yet the stop still saves, once. The 7 went through a bool at
  // construction and comes back as 1; the other two options were not stored before and are written
  // with their defaults.
  fractal.StopCalculation();
  EXPECT_EQ(fractal.saveCalls, 1);
  EXPECT_EQ(StoredDword(L"Alarm"), 1u);
  EXPECT_EQ(StoredDword(L"AnimZoom"), 1u);
  EXPECT_EQ(StoredDword(L"SlideshowDelay"), 2000u);
  // The sleep is an option that is read but not written here, so its value stays absent.
  EXPECT_EQ(env.store.Find(ProgramKeyPath(), L"AnimZoomSleep"), nullptr);
}

TEST(fractal, constructor_seeds_the_generator_from_local_time) {
  TestEnvironment env;
  env.clock.SetNow(LocalTime{2026, 12, 2, 22, 9, 30, 45, 500});
  MemorySurface surface(16, 16);
  BareFractal fractal(surface, env.host);
  // The constructor's seed has to be used before the generator is seeded again below; both calls
  // share the one generator.
  const int first = NextRandom();
  // Minute 30, second 45 and millisecond 500 give 300000 + 45000 + 500 = 345500. The date and the
  // hour have no part in the seed.
  SeedRandom(30 * 10000 + 45 * 1000 + 500);
  EXPECT_EQ(first, NextRandom());
}

TEST(fractal, zoom_history_keeps_the_sixteen_oldest_views) {
  TestEnvironment env;
  MemorySurface surface(240, 268);
  BareFractal fractal(surface, env.host);
  fractal.PopZoomHistory();  // empty: nothing happens
  EXPECT_EQ(fractal.historyCount, 0);
  EXPECT_EQ(fractal.view.xmin, -120.0);

  // Seventeen pushes meet a capacity of sixteen. The last push is dropped instead of pushing out
  // view 0, so the oldest views survive.
  for (int i = 0; i < 17; ++i) {
    fractal.view.SetCorners(i, 0, i + 1, 1);
    fractal.PushZoomHistory();
  }
  EXPECT_EQ(fractal.historyCount, 16);
  EXPECT_EQ(fractal.history[15].xmin, 15.0 - (268.0 / 240.0 * 0 + 0));  // view 15, not 16
  // The current view is still number 16, which was not recorded, so the first pop goes back to 15
  // and the last one to 0.
  for (int i = 15; i >= 0; --i) {
    fractal.PopZoomHistory();
    EXPECT_EQ(fractal.view.xmin, static_cast<double>(i));
  }
  EXPECT_EQ(fractal.historyCount, 0);
}

// A factor of zero or below leaves the view alone, but the rest of the zoom still happens: one
// history entry and one new calculation.
TEST(fractal, zoom_at_center_with_a_bad_factor_still_records_and_restarts) {
  for (double factor : {0.0, -2.0}) {
    TestEnvironment env;
    MemorySurface surface(240, 268);
    TestFractal fractal(surface, env.host);
    fractal.unitLimit = 1;
    const ViewWindow before = fractal.view;
    fractal.ZoomAtCenter(factor);
    EXPECT_TRUE(fractal.view.Equals(before)) << factor;
    EXPECT_EQ(fractal.historyCount, 1) << factor;
    // The calculation runs on its own thread, so its call count is read only after the finished
    // flag is up.
    ASSERT_TRUE(WaitUntil([&] { return fractal.finished.load(); }));
    EXPECT_EQ(fractal.calculateCalls, 1) << factor;
  }
  TestEnvironment env;
  MemorySurface surface(240, 268);
  TestFractal fractal(surface, env.host);
  fractal.unitLimit = 0;
  // The point is given in plane coordinates, not pixels: it becomes the centre as it is. Factor 2
  // halves the span, 240 / 2 = 120.
  fractal.ZoomAtPoint(10, 20, 2);
  EXPECT_EQ(fractal.view.centerX, 10.0);
  EXPECT_EQ(fractal.view.centerY, 20.0);
  EXPECT_EQ(fractal.view.spanX, 120.0);
}

TEST(fractal, drawing_primitives_reach_window_and_picture) {
  TestEnvironment env;
  MemorySurface surface(20, 10);
  BareFractal fractal(surface, env.host);
  fractal.ClearSurface();
  // The surface is 20 x 10, so (19, 9) is its last pixel; the clear has to reach the far corner as
  // well as the first pixel.
  EXPECT_EQ(surface.Shown().Pixel(19, 9), kWhite);
  EXPECT_EQ(fractal.picture.Pixel(0, 0), kWhite);

  fractal.PlotPixel(3, 4, 0x00112233);
  fractal.PlotPixel(-1, 50, 0x00112233);  // clipped, no effect
  EXPECT_EQ(surface.Shown().Pixel(3, 4), 0x00112233u);
  EXPECT_EQ(fractal.picture.Pixel(3, 4), 0x00112233u);

  fractal.FillRectangle(PixelRect{5, 2, 8, 4}, 0x00445566);  // right and bottom excluded
  // Columns 5 to 7 and rows 2 to 3 are filled. (7, 3) is the last pixel inside, and the next two
  // checks look one column and one row further.
  EXPECT_EQ(fractal.picture.Pixel(7, 3), 0x00445566u);
  EXPECT_EQ(fractal.picture.Pixel(8, 3), kWhite);
  EXPECT_EQ(fractal.picture.Pixel(7, 4), kWhite);
  EXPECT_EQ(surface.Shown().Pixel(5, 2), 0x00445566u);
}

TEST(fractal, copy_to_window_includes_right_and_bottom) {
  TestEnvironment env;
  MemorySurface surface(240, 320);
  BareFractal fractal(surface, env.host);
  // A white picture against a black window: each white pixel in the window must have come from the
  // copy.
  fractal.picture.FillWhite();
  surface.MutableShown().FillRect(PixelRect{0, 0, 240, 320}, kBlack);

  fractal.CopyToWindow(PixelRect{10, 20, 12, 21});  // 3 x 2 pixels
  EXPECT_EQ(surface.Shown().Pixel(12, 21), kWhite);
  EXPECT_EQ(surface.Shown().Pixel(10, 20), kWhite);
  // The first column and the first row beyond the copied rectangle stay black, so including the
  // right and bottom edges does not mean copying one too many.
  EXPECT_EQ(surface.Shown().Pixel(13, 21), kBlack);
  EXPECT_EQ(surface.Shown().Pixel(12, 22), kBlack);

  fractal.CopyToWindow(PixelRect{0, 0, 239, 319});  // the whole surface
  EXPECT_EQ(surface.Shown().Pixel(239, 319), kWhite);
  EXPECT_EQ(surface.Shown().Pixel(0, 0), kWhite);

  surface.MutableShown().FillRect(PixelRect{0, 0, 240, 320}, kBlack);
  fractal.CopyToWindow(fractal.clientRect);  // one column and row beyond: clipped
  EXPECT_EQ(surface.Shown().Pixel(239, 319), kWhite);
}

namespace {

// The picture and the window start in different colours, and neither occurs in a block, so an
// untouched pixel can be told from a plotted one and from one copied between the two.
constexpr Colorref kPictureBefore = 0x00A0A0A0;
constexpr Colorref kWindowBefore = 0x00B0B0B0;

// A block of diagonals, its pixels in plotting order, each with a colour of its own.
struct BlockInOrder {
  // The block covers the diagonals first to first + diagonals - 1. The k-th entry of order has the
  // k-th entry of colors.
  int first, diagonals;
  std::vector<PixelRect> order;
  std::vector<Colorref> colors;
};

// Lists the pixels diagonal by diagonal, each from its start towards the lower right. The range
// must lie within the w + h - 1 diagonals of the picture.
BlockInOrder MakeBlock(int first, int diagonals, int w, int h) {
  BlockInOrder block{first, diagonals, {}, {}};
  for (int j = 0; j < diagonals; ++j) {
    const Fractal::Diagonal d = Fractal::DiagonalAt(first + j, w, h);
    // Only left and top are used, as column and row; the zeros for right and bottom carry no
    // meaning.
    for (int i = 0; i < d.length; ++i) block.order.push_back({d.column + i, d.row + i, 0, 0});
  }
  block.colors.resize(block.order.size());
  // Consecutive numbers above 0x00010000 make each colour unique, so a pixel that receives its
  // neighbour's colour shows up in the comparison.
  for (std::size_t k = 0; k < block.colors.size(); ++k)
    block.colors[k] = 0x00010000u + static_cast<Colorref>(k);
  return block;
}

// The picture and the window in their colours before a block is plotted.
void FillBefore(Fractal& fractal, MemorySurface& surface) {
  // FillRect leaves out right and bottom, so the width and height themselves cover the whole
  // surface.
  const PixelRect all{0, 0, surface.Width(), surface.Height()};
  fractal.picture.FillRect(all, kPictureBefore);
  surface.MutableShown().FillRect(all, kWindowBefore);
}

// Every prefix of the block, and counts past its end, plotted while running.
void ExpectPlottedPrefixes(Fractal& fractal, MemorySurface& surface,
                           Fractal::DiagonalOffsets& offsets, const BlockInOrder& block) {
  const int w = surface.Width();
  const int h = surface.Height();
  const PixelRect all{0, 0, w, h};
  const int total = static_cast<int>(block.order.size());
  // The last count is one more than colors holds. PlotDiagonals has to stop at the end of the
  // block and report total, not the count it was given.
  for (int count = 0; count <= total + 1; ++count) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " first " +
                 std::to_string(block.first) + " diagonals " + std::to_string(block.diagonals) +
                 " count " + std::to_string(count));
    FillBefore(fractal, surface);
    Picture picture(w, h);
    Picture shown(w, h);
    picture.FillRect(all, kPictureBefore);
    shown.FillRect(all, kWindowBefore);
    const int plotted = std::min(count, total);
    for (int k = 0; k < plotted; ++k) {
      const auto u = static_cast<std::size_t>(k);
      picture.SetPixel(block.order[u].left, block.order[u].top, block.colors[u]);
      shown.SetPixel(block.order[u].left, block.order[u].top, block.colors[u]);
    }
    // Plotting tests this flag before the pixels, so it must be true although no thread runs; the
    // call works on the test's own thread.
    fractal.running = true;
    ASSERT_EQ(
        fractal.PlotDiagonals(block.first, block.diagonals, block.colors.data(), count, offsets),
        plotted);
    // Whole pixel arrays are compared, so a stray pixel outside the prefix fails as surely as a
    // missing one. The failure says only that they differ; the trace above names the size and
    // count.
    ASSERT_TRUE(fractal.picture.Pixels() == picture.Pixels());
    ASSERT_TRUE(surface.Shown().Pixels() == shown.Pixels());
  }
}

// Stopped: the test before the first pixel ends the block.
void ExpectStoppedPlotsNothing(Fractal& fractal, MemorySurface& surface,
                               Fractal::DiagonalOffsets& offsets, const BlockInOrder& block) {
  const int w = surface.Width();
  const int h = surface.Height();
  // The prefixes before this left the flag true, so it has to be cleared before plotting.
  fractal.running = false;
  FillBefore(fractal, surface);
  const auto total = static_cast<int>(block.order.size());
  EXPECT_EQ(
      fractal.PlotDiagonals(block.first, block.diagonals, block.colors.data(), total, offsets), 0);
  EXPECT_EQ(
      std::count(fractal.picture.Pixels().begin(), fractal.picture.Pixels().end(), kPictureBefore),
      w * h);
  EXPECT_EQ(
      std::count(surface.Shown().Pixels().begin(), surface.Shown().Pixels().end(), kWindowBefore),
      w * h);
}

}  // namespace

// A block of diagonals is stored and shown row by row: whatever prefix of it
// is plotted lands on exactly those pixels, in the picture and on the window.
TEST(fractal, plot_diagonals_draws_exactly_the_plotted_prefix) {
  TestEnvironment env;
  struct Size {
    int w, h;
  };
  // One scratch for every block, as a worker keeps it: blocks of all sizes
  // after one another, larger and smaller, on pictures of all sizes.
  Fractal::DiagonalOffsets offsets;
  // One pixel, wider than high, higher than wide, square, and a single column where each diagonal
  // is one pixel long.
  for (const Size size : {Size{1, 1}, Size{6, 3}, Size{3, 6}, Size{5, 5}, Size{1, 4}}) {
    MemorySurface surface(size.w, size.h);
    BareFractal fractal(surface, env.host);
    // Each diagonal starts on the left or top edge, and the two edges share a corner: 6 x 3 has 6
    // + 3 - 1 = 8. The loops then take each run of neighbouring diagonals, 36 blocks for that
    // size.
    const int diagonalCount = size.w + size.h - 1;
    for (int first = 0; first < diagonalCount; ++first) {
      for (int diagonals = 1; first + diagonals <= diagonalCount; ++diagonals) {
        const BlockInOrder block = MakeBlock(first, diagonals, size.w, size.h);
        // A fatal failure inside the helper returns only from the helper; this check makes it end
        // the test too.
        ASSERT_NO_FATAL_FAILURE(ExpectPlottedPrefixes(fractal, surface, offsets, block));
        ExpectStoppedPlotsNothing(fractal, surface, offsets, block);
      }
    }
  }
}
