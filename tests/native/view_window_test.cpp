/*
 * Checks how a view ties a pixel size to a rectangle of the plane: widening to the aspect of the
 * pixels, zooming, and mapping between pixels and points. ViewOf sets the size before a test sets
 * corners, because the fit depends on width and height. Many expectations compare doubles exactly,
 * so merely reordering the arithmetic of the view can fail them. A reference fit written out step
 * by step is held against SetCorners over fixed and random corners.
 */
#include "engine/view_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

ViewWindow ViewOf(int width, int height) {
  ViewWindow view;
  view.SetPixelSize(width, height);
  return view;
}

}  // namespace

TEST(view_window, constructor_state_and_first_pixel_size) {
  ViewWindow view;
  EXPECT_EQ(view.width, 240);
  EXPECT_EQ(view.height, 320);
  EXPECT_EQ(view.lastRow, 0);
  EXPECT_EQ(view.spanX, 0.0);
  EXPECT_EQ(view.dx, 0.0);

  // The corners are 200 apart in x, and 200 / (240 / 320) = 266.67 is the height that fits, hence
  // 133.33 on either side of 0.
  view.SetPixelSize(240, 320);
  EXPECT_EQ(view.lastColumn, 239);
  EXPECT_EQ(view.lastRow, 319);
  EXPECT_EQ(view.xmin, -100.0);
  EXPECT_EQ(view.xmax, 100.0);
  EXPECT_EQ(view.ymin, -133.33333333333334);
  EXPECT_EQ(view.ymax, 133.33333333333334);
  EXPECT_EQ(view.dx, 0.8333333333333334);
}

TEST(view_window, center_on_origin) {
  // One plane unit becomes one pixel, so the half spans are 240 / 2 and 268 / 2; the odd width
  // below must keep its half, 120.5.
  ViewWindow even = ViewOf(240, 268);
  even.CenterOnOrigin();
  EXPECT_EQ(even.xmin, -120.0);
  EXPECT_EQ(even.xmax, 120.0);
  EXPECT_EQ(even.ymin, -134.0);
  EXPECT_EQ(even.ymax, 134.0);
  EXPECT_EQ(even.dx, 1.0);
  EXPECT_EQ(even.dy, 1.0);
  EXPECT_EQ(even.pixelsPerUnitX, 1.0);
  EXPECT_EQ(even.pixelsPerUnitY, 1.0);
  EXPECT_EQ(even.centerX, 0.0);

  ViewWindow odd = ViewOf(241, 268);
  odd.CenterOnOrigin();
  EXPECT_EQ(odd.xmin, -120.5);
  EXPECT_EQ(odd.xmax, 120.5);
  EXPECT_EQ(odd.ymin, -134.0);
}

TEST(view_window, set_corners_widens_to_aspect_to_the_last_digit) {
  struct Case {
    double x1, y1, x2, y2;
    double xmin, ymin, xmax, ymax;
  };
  // In the first case a width of 4 needs 4 / (240 / 268) = 4.4667 in height, so y grows by 0.2333
  // on each side. The second swaps the corners and must come out sorted. In the third, 3.1 needs
  // 3.4617 against 3.41, so y grows by about 0.0258 each way.
  const Case cases[] = {
      {-2, -2, 2, 2, -2, -2.2333333333333334, 2, 2.2333333333333334},
      {2, 2, -2, -2, -2, -2.2333333333333334, 2, 2.2333333333333334},
      {-2.1, -1.69, 1.0, 1.72, -2.1, -1.715833333333333, 1.0, 1.7458333333333331},
  };
  for (const Case& c : cases) {
    ViewWindow view = ViewOf(240, 268);
    view.SetCorners(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(view.xmin, c.xmin) << c.x1;
    EXPECT_EQ(view.ymin, c.ymin) << c.x1;
    EXPECT_EQ(view.xmax, c.xmax) << c.x1;
    EXPECT_EQ(view.ymax, c.ymax) << c.x1;
  }
  ViewWindow view = ViewOf(240, 268);
  view.SetCorners(-2, -2, 2, 2);
  EXPECT_EQ(view.dx, 0.016666666666666666);
  EXPECT_EQ(view.dy, 0.016666666666666666);
}

TEST(view_window, zero_width_or_height_is_widened) {
  // With no width at all, the height decides: 268 * (240 / 268) = 240, so 120 goes to each side of
  // x = 1.
  ViewWindow tall = ViewOf(240, 268);
  tall.SetCorners(1, -134, 1, 134);  // zero width
  EXPECT_EQ(tall.xmin, 1 - 120.0);
  EXPECT_EQ(tall.xmax, 1 + 120.0);
  EXPECT_EQ(tall.ymin, -134.0);

  ViewWindow flat = ViewOf(240, 268);
  flat.SetCorners(-120, 5, 120, 5);  // zero height
  EXPECT_EQ(flat.xmin, -120.0);
  EXPECT_EQ(flat.ymin, 5 - 134.0);
  EXPECT_EQ(flat.ymax, 5 + 134.0);
}

TEST(view_window, zoom_about) {
  ViewWindow view = ViewOf(240, 268);
  view.CenterOnOrigin();
  // The given point becomes the centre and the spans are divided by the factor: 240 / 2 leaves 60
  // on each side of 10.
  view.ZoomAbout(10, 20, 2);
  EXPECT_EQ(view.xmin, 10 - 60.0);
  EXPECT_EQ(view.xmax, 10 + 60.0);
  EXPECT_EQ(view.ymin, 20 - 67.0);
  EXPECT_EQ(view.ymax, 20 + 67.0);

  ViewWindow out = ViewOf(240, 268);
  out.CenterOnOrigin();
  out.ZoomAbout(0, 0, 0.6);
  // The fit afterwards may move a corner by rounding only.
  const double half = (240.0 * (1.0 / 0.6)) * 0.5;
  EXPECT_DOUBLE_EQ(out.xmax, half);
  EXPECT_DOUBLE_EQ(out.xmin, -half);
  EXPECT_DOUBLE_EQ(out.spanY, 268.0 / 0.6);

  // A factor that is not above 0 changes nothing. NaN is listed because it fails every ordered
  // comparison, so a guard written as factor <= 0 would let it through.
  for (double factor : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    ViewWindow same = ViewOf(240, 268);
    same.CenterOnOrigin();
    same.ZoomAbout(5, 5, factor);
    ViewWindow reference = ViewOf(240, 268);
    reference.CenterOnOrigin();
    EXPECT_TRUE(same.Equals(reference)) << factor;
  }
}

TEST(view_window, fit_rect_leaves_view_alone) {
  ViewWindow view = ViewOf(240, 268);
  view.CenterOnOrigin();
  double x1 = 0, y1 = 0, x2 = 24, y2 = 100;  // tall: widened in x
  view.FitRect(x1, y1, x2, y2);
  // A height of 100 asks for a width of 89.55, so 24 grows by 32.78 on each side. The terms keep
  // the order of the reference fit below, as the comparison is exact.
  const double grow = (100 * (240.0 / 268.0) - 24) * 0.5;
  EXPECT_EQ(x1, 0 - grow);
  EXPECT_EQ(x2, grow + 24);
  EXPECT_EQ(y1, 0.0);
  EXPECT_EQ(y2, 100.0);
  EXPECT_EQ(view.xmin, -120.0);
}

namespace {

// FitAspect widens through FitRect; this is the fit as it stood on its own,
// to show that every corner and derived field stays the same to the bit.
void ReferenceFitAspect(ViewWindow& v) {
  const double aspect = static_cast<double>(v.width) / static_cast<double>(v.height);
  v.spanX = v.xmax - v.xmin;
  v.spanY = v.ymax - v.ymin;
  const double neededY = v.spanX / aspect;
  // Just the axis that falls short is widened, half on each side, so the given rectangle stays in
  // view around the same centre. On equality grow is 0.
  if (neededY >= v.spanY) {
    const double grow = (neededY - v.spanY) * 0.5;
    v.ymin = v.ymin - grow;
    v.ymax = grow + v.ymax;
  } else {
    const double neededX = v.spanY * aspect;
    const double grow = (neededX - v.spanX) * 0.5;
    v.xmin = v.xmin - grow;
    v.xmax = grow + v.xmax;
  }
  // Taken again from the moved corners, since rounding can make xmax - xmin differ from neededX in
  // the last digit; the steps and scales below build on these spans.
  v.spanX = v.xmax - v.xmin;
  v.spanY = v.ymax - v.ymin;
  v.centerX = (v.xmin + v.xmax) * 0.5;
  v.centerY = (v.ymin + v.ymax) * 0.5;
  v.dx = v.spanX / static_cast<double>(v.width);
  v.dy = v.spanY / static_cast<double>(v.height);
  v.pixelsPerUnitX = static_cast<double>(v.width) / v.spanX;
  v.pixelsPerUnitY = static_cast<double>(v.height) / v.spanY;
}

}  // namespace

TEST(view_window, fit_aspect_is_bit_identical_to_the_fit_on_its_own) {
  // Bits are compared because == calls NaN unequal to itself and 0.0 equal to -0.0. NaN does
  // arise: corners at -1e308 and 1e308 overflow spanX to infinity, y then runs from minus to plus
  // infinity, and centerY is NaN.
  const auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> coordinate(-1e6, 1e6);
  struct Corners {
    double x1, y1, x2, y2;
  };
  std::vector<Corners> cases = {{0, 0, 0, 0},           {-2.1, -1.69, 1.0, 1.72},
                                {1, 1, 1, 5},           {1e-300, 0, 2e-300, 1e-300},
                                {-1e308, -1, 1e308, 1}, {3, 4, 3, 4}};
  for (int i = 0; i < 2000; ++i) {
    // Items in braces are evaluated from left to right, so the four draws land in the same fields
    // with any compiler.
    cases.push_back(
        {coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
  }
  for (const auto& [width, height] : {std::pair{240, 268}, std::pair{1, 1}, std::pair{7, 3000}}) {
    for (const Corners& c : cases) {
      ViewWindow view = ViewOf(width, height);
      view.SetCorners(c.x1, c.y1, c.x2, c.y2);
      ViewWindow reference = ViewOf(width, height);
      reference.xmin = std::min(c.x1, c.x2);
      reference.ymin = std::min(c.y1, c.y2);
      reference.xmax = std::max(c.x1, c.x2);
      reference.ymax = std::max(c.y1, c.y2);
      ReferenceFitAspect(reference);
      const double got[] = {view.xmin,  view.ymin,  view.xmax,           view.ymax,
                            view.spanX, view.spanY, view.centerX,        view.centerY,
                            view.dx,    view.dy,    view.pixelsPerUnitX, view.pixelsPerUnitY};
      const double want[] = {reference.xmin,    reference.ymin,           reference.xmax,
                             reference.ymax,    reference.spanX,          reference.spanY,
                             reference.centerX, reference.centerY,        reference.dx,
                             reference.dy,      reference.pixelsPerUnitX, reference.pixelsPerUnitY};
      for (std::size_t k = 0; k < std::size(got); ++k) {
        ASSERT_EQ(bits(got[k]), bits(want[k]))
            << "field " << k << " of " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
      }
    }
  }
}

TEST(view_window, equals_compares_size_and_corners_only) {
  ViewWindow a = ViewOf(240, 268);
  a.CenterOnOrigin();
  ViewWindow b = a;
  b.dx = 42;  // derived field
  EXPECT_TRUE(a.Equals(b));
  // The next double toward 0 is enough to make the views differ: corners are compared without
  // tolerance.
  b.xmin = std::nextafter(a.xmin, 0.0);
  EXPECT_FALSE(a.Equals(b));
  ViewWindow c = a;
  c.width = 241;
  EXPECT_FALSE(a.Equals(c));
}

TEST(view_window, pixel_plane_round_trip) {
  ViewWindow view = ViewOf(240, 268);
  view.CenterOnOrigin();
  // Row r samples the lower-left corner of its cell: y = ymin + (lastRow - r - 1) * dy.
  EXPECT_EQ(view.PlaneX(0), -120.0);
  EXPECT_EQ(view.PlaneY(0), -134.0 + 266.0);
  EXPECT_EQ(view.PlaneY(267), -134.0 - 1.0);
  PixelPoint pixel;
  ASSERT_TRUE(view.PlaneToPixel(view.PlaneX(17), view.PlaneY(40), &pixel));
  EXPECT_EQ(pixel.x, 17);
  EXPECT_EQ(pixel.y, 41);  // the sample lies on the cell's lower edge, the next row's top
  ASSERT_TRUE(view.PlaneToPixel(-120.4, 133.5, &pixel));  // truncation toward zero
  EXPECT_EQ(pixel.x, 0);
  EXPECT_EQ(pixel.y, 0);
}

TEST(view_window, plane_to_pixel_reports_no_pixel_for_unrepresentable_points) {
  ViewWindow view = ViewOf(240, 268);
  view.CenterOnOrigin();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Starts at 7 to show that a refused point leaves the output as it was.
  PixelPoint pixel{7, 7};
  EXPECT_FALSE(view.PlaneToPixel(nan, 0, &pixel));
  EXPECT_FALSE(view.PlaneToPixel(0, inf, &pixel));
  EXPECT_FALSE(view.PlaneToPixel(3e9, 0, &pixel));
  EXPECT_FALSE(view.PlaneToPixel(0, -3e9, &pixel));
  EXPECT_EQ(pixel.x, 7);
  // Far outside the view, yet a column that an int can hold: 2147483000 + 120 is below 2147483647.
  // True therefore does not mean that the point is visible.
  EXPECT_TRUE(view.PlaneToPixel(2147483000.0, 0, &pixel));
}

TEST(view_window, coinciding_corners_give_a_view_without_pixels) {
  ViewWindow view = ViewOf(240, 268);
  view.SetCorners(1.5, 2.5, 1.5, 2.5);
  // Both spans stay 0, as 0 / aspect asks for no height; the steps are then 0 and the scales
  // divide by 0 to infinity.
  EXPECT_EQ(view.dx, 0.0);
  EXPECT_EQ(view.dy, 0.0);
  EXPECT_TRUE(std::isinf(view.pixelsPerUnitX));
  // Every pixel samples the one point; no point maps back to a pixel.
  EXPECT_EQ(view.PlaneX(100), 1.5);
  EXPECT_EQ(view.PlaneY(3), 2.5);
  PixelPoint pixel;
  // (1.5 - 1.5) times an infinite scale is NaN and (1.6 - 1.5) times it is infinite; neither fits
  // an int.
  EXPECT_FALSE(view.PlaneToPixel(1.5, 2.5, &pixel));
  EXPECT_FALSE(view.PlaneToPixel(1.6, 2.5, &pixel));
}

TEST(view_window, truncate_to_int_bounds) {
  int value = 0;
  // The limit applies to the value after truncation: 2147483647.9 is cut to the largest int and
  // passes, while 2147483648.0 is one too many.
  EXPECT_TRUE(TruncateToInt(-4.5, &value));
  EXPECT_EQ(value, -4);
  EXPECT_TRUE(TruncateToInt(2147483647.9, &value));
  EXPECT_EQ(value, 2147483647);
  EXPECT_TRUE(TruncateToInt(-2147483648.9, &value));
  EXPECT_EQ(value, -2147483647 - 1);
  EXPECT_FALSE(TruncateToInt(2147483648.0, &value));
  EXPECT_FALSE(TruncateToInt(-2147483649.0, &value));
}
