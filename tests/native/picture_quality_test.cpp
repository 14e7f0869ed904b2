#include "render/picture_quality.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(picture_quality, box_filter_averages_each_block) {
  Picture big(4, 2);
  // Left block: two reds and two blacks average to half red (127.5 rounds up).
  big.SetPixel(0, 0, MakeRgb(255, 0, 0));
  big.SetPixel(1, 1, MakeRgb(255, 0, 0));
  // Right block: 10, 20, 30, 41 of green average to 25.25, rounded down.
  big.SetPixel(2, 0, MakeRgb(0, 10, 0));
  big.SetPixel(3, 0, MakeRgb(0, 20, 0));
  big.SetPixel(2, 1, MakeRgb(0, 30, 0));
  big.SetPixel(3, 1, MakeRgb(0, 41, 7));
  const Picture small = BoxFilter(big, 2);
  ASSERT_EQ(small.Width(), 2);
  ASSERT_EQ(small.Height(), 1);
  EXPECT_EQ(small.Pixel(0, 0), MakeRgb(128, 0, 0));
  EXPECT_EQ(small.Pixel(1, 0), MakeRgb(0, 25, 2));
  // A factor of 1 is the picture itself; ragged edges are cut.
  EXPECT_EQ(BoxFilter(big, 1).Pixel(3, 1), MakeRgb(0, 41, 7));
  const Picture ragged = BoxFilter(Picture(5, 3), 2);
  EXPECT_EQ(ragged.Width(), 2);
  EXPECT_EQ(ragged.Height(), 1);
}

// The usual whole count: escape at |z| > 2, counted from 1.
int BandCount(double x, double y, int maxIterations) {
  double zr = 0;
  double zi = 0;
  for (int n = 1; n <= maxIterations; ++n) {
    if (zr * zr + zi * zi > 4) return n;
    const double t = zr * zr - zi * zi + x;
    zi = 2 * zr * zi + y;
    zr = t;
  }
  return -1;
}

TEST(picture_quality, the_count_is_continuous_and_near_the_bands) {
  SmoothEscape mandelbrot;
  mandelbrot.maxIterations = 1000;
  // Along the real axis beyond the cusp the whole count jumps by one at each
  // band; the continuous one moves by little between close points.
  double previous = ContinuousEscapeCount(mandelbrot, 0.26, 0);
  const int firstBand = BandCount(0.26, 0, 1000);
  int bands = 0;
  for (int step = 1; step <= 2400; ++step) {
    const double x = 0.26 + step * 0.0001;
    const double count = ContinuousEscapeCount(mandelbrot, x, 0);
    ASSERT_GE(count, 0) << x;
    EXPECT_LT(std::fabs(count - previous), 0.5) << x;
    EXPECT_LT(std::fabs(count - BandCount(x, 0, 1000)), 2.0) << x;
    previous = count;
    bands = firstBand - BandCount(x, 0, 1000);
  }
  EXPECT_GT(bands, 10);                                   // the stretch crosses many bands
  EXPECT_LT(ContinuousEscapeCount(mandelbrot, 0, 0), 0);  // inside
  SmoothEscape julia;
  julia.julia = true;
  julia.re0 = -1;  // 0 -> -1 -> 0: a cycle that never escapes
  EXPECT_LT(ContinuousEscapeCount(julia, 0, 0), 0);
  EXPECT_GE(ContinuousEscapeCount(julia, 2, 2), 0);
}

// An orbit followed elsewhere to its escape at 2 and continued from there
// gives the count of the whole loop (the deep engine's road to --smooth).
TEST(picture_quality, continuing_from_the_escape_at_two_gives_the_same_count) {
  struct Case {
    bool julia;
    double x, y;
  };
  const Case cases[] = {{false, 0.3, 0.5}, {false, -0.7453, 0.1127}, {false, 2.5, 0},
                        {true, 0.1, 0.6},  {true, -1.2, 0.05},       {false, -0.1, 0.1}};
  for (const Case& c : cases) {
    const SmoothEscape e{c.julia, c.julia ? -0.7 : 0.0, c.julia ? 0.3 : 0.0, 400};
    double zr = c.julia ? c.x : e.re0;
    double zi = c.julia ? c.y : e.im0;
    const double cr = c.julia ? e.re0 : c.x;
    const double ci = c.julia ? e.im0 : c.y;
    int n = 1;
    for (; n <= e.maxIterations && zr * zr + zi * zi < 4; ++n) {
      const double t = zr * zr - zi * zi + cr;
      zi = 2 * zr * zi + ci;
      zr = t;
    }
    const double whole = ContinuousEscapeCount(e, c.x, c.y);
    if (n > e.maxIterations) {
      EXPECT_LT(whole, 0) << c.x << "," << c.y;  // the inside stays inside
      continue;
    }
    EXPECT_EQ(ContinueEscapeCount(n, zr, zi, cr, ci, e.maxIterations), whole) << c.x << "," << c.y;
    EXPECT_NE(ContinueEscapeCount(n + 1, zr, zi, cr, ci, e.maxIterations), whole);
  }
}

TEST(picture_quality, colours_between_the_palettes) {
  Palette palette;
  const Colorref colors[] = {MakeRgb(0, 0, 0), MakeRgb(200, 100, 50), MakeRgb(0, 255, 0)};
  ASSERT_EQ(palette.SetColors(colors, 3), 1);
  EXPECT_EQ(SmoothColor(palette, 1.0), colors[1]);
  EXPECT_EQ(SmoothColor(palette, 0.5), MakeRgb(100, 50, 25));
  EXPECT_EQ(SmoothColor(palette, 1.25), MakeRgb(150, 139, 38));
  EXPECT_EQ(SmoothColor(palette, 2.5), MakeRgb(0, 128, 0));  // the table cycles
  EXPECT_EQ(SmoothColor(palette, -1), kBlack);
}

TEST(picture_quality, any_thread_count_paints_the_same) {
  SmoothEscape escape;
  escape.maxIterations = 200;
  ViewWindow view;
  view.SetPixelSize(64, 48);
  view.SetCorners(-2, -1.2, 1, 1.2);
  Palette palette;
  const Colorref colors[] = {MakeRgb(255, 0, 0), MakeRgb(0, 0, 255)};
  palette.SetColors(colors, 2);
  Picture one(64, 48);
  Picture four(64, 48);
  std::atomic<std::uint64_t> done{0};
  PaintSmooth(escape, view, palette, 1, &one, &done);
  EXPECT_EQ(done.load(), 64u * 48u);
  PaintSmooth(escape, view, palette, 4, &four, &done);
  EXPECT_EQ(one.Pixels(), four.Pixels());
  EXPECT_EQ(one.Pixel(48, 24), kBlack);  // (0, 0) is inside
}

}  // namespace
