/*
 * Tests the geometry behind the zoom animation, then the animation itself, pixel by pixel and
 * without real waiting. The fixture joins a recording surface and a host with a fake clock to a
 * test fractal whose pixels each tell their origin. A test calls AnimateZoom or DrawSelectionRect,
 * then reads the frames, partial copies and outlines that reached the surface, and the clock for
 * the pauses. Where old pixels matter, the picture is copied beforehand, because the animation
 * draws into it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/fakes.h"
#include "zoom/zoom_geometry.h"

namespace {

// A window surface that keeps every full-window copy as a frame and every outline.
class RecordingSurface : public PixelCallSurface {
 public:
  struct OutlineCall {
    PixelRect rect;
    Colorref color;
  };
  using PixelCallSurface::PixelCallSurface;

  void ShowPicture(const Picture& picture, int x, int y, int w, int h) override {
    // Size and position tell a frame from the small copies that erase an outline. The frame is
    // stored as a copy, since the same picture is drawn over for the next one.
    if (x == 0 && y == 0 && w == Width() && h == Height()) {
      frames.push_back(picture);
    } else {
      // Right and bottom name the last pixel copied: x = 19 with w = 83 gives 101.
      partialCopies.push_back(PixelRect{x, y, x + w - 1, y + h - 1});
    }
    // Passing the call on keeps Shown() up to date; naming MemorySurface skips any override in
    // PixelCallSurface.
    MemorySurface::ShowPicture(picture, x, y, w, h);
  }
  void Outline(const PixelRect& rect, Colorref color) override {
    outlines.push_back({rect, color});
    MemorySurface::Outline(rect, color);
  }

  std::vector<Picture> frames;
  std::vector<PixelRect> partialCopies;
  std::vector<OutlineCall> outlines;
};

// Every pixel tells where it came from, and none is white.
Colorref Origin(int x, int y) { return static_cast<Colorref>((y << 12) | x) + 1; }

// Origin keeps the column in the low 12 bits and the row above them, so colours are distinct for
// widths up to 4096. The last pixel here, (239, 267), gives 0x10B0F0, well below white.
void PaintOrigins(Picture& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, Origin(x, y));
  }
}

// True when exactly the pixels inside left..right, top..bottom (inclusive) are not white.
bool NonWhiteExactly(const Picture& p, int left, int top, int right, int bottom) {
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      // Fails both ways: on a coloured pixel outside the rectangle and on a white one inside it.
      if ((p.Pixel(x, y) != kWhite) != inside) return false;
    }
  }
  return true;
}

// The fractal holds on to the surface and the host, so it is declared after them: it is built last
// and destroyed first.
struct ZoomAnimationFixture : ::testing::Test {
  TestEnvironment env;
  RecordingSurface surface{240, 268};
  TestFractal fractal{surface, env.host};
  ZoomAnimationFixture() { PaintOrigins(fractal.picture); }
};
using zoom_animation = ZoomAnimationFixture;

}  // namespace

TEST(zoom_geometry, direction_angle_by_quadrant) {
  constexpr double kPi = 3.141592653589793;
  struct Case {
    int x2, y2;
    double angle;
  } cases[] = {
      {0, 0, 0},           {5, 0, 0},        {0, -5, kPi / 2},      {-5, 0, kPi},
      {0, 5, 3 * kPi / 2}, {4, -4, kPi / 4}, {-4, -4, 3 * kPi / 4}, {-4, 4, 5 * kPi / 4},
      {4, 4, 7 * kPi / 4},
  };
  // Screen y grows downward, so an offset of (0, -5) points up and gives a quarter turn. Angles
  // run counterclockwise from 0 up to a full turn, and coinciding points give 0.
  for (const Case& c : cases) {
    EXPECT_NEAR(DirectionAngle(10, 10, 10 + c.x2, 10 + c.y2), c.angle, 1e-12)
        << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(Distance(1, 2, 4, 6), 5.0);
  EXPECT_EQ(Distance(-7, 3, -7, 3), 0.0);
}

TEST(zoom_geometry, point_along_rounds_half_up_then_toward_zero) {
  struct Case {
    int x, y;
    double angle, distance;
    int wantX, wantY;
  } cases[] = {
      {-5, 0, 0, 0, -4, 0},  // trunc(-4.5) = -4
      {0, -5, 0, 0, 0, -4},  // 0.5 - 5 = -4.5
      {-5, -5, 0, 0, -4, -4},
      {10, 20, 1.5707963267948966, 3, 10, 17},  // up on the screen is smaller y
      {10, 20, 0, 2.4, 12, 20},
  };
  // Adding 0.5 and cutting toward zero moves negative coordinates even at distance 0, as -5
  // becomes -4. Positive ones round as usual: 10 + 2.4 + 0.5 = 12.9 gives 12.
  for (const Case& c : cases) {
    const PixelPoint p = PointAlong(c.x, c.y, c.angle, c.distance);
    EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
  }
  const PixelPoint same = PointAlong(7, 9, DirectionAngle(7, 9, 7, 9), Distance(7, 9, 7, 9));
  EXPECT_EQ(same.x, 7);
  EXPECT_EQ(same.y, 9);
}

TEST(zoom_geometry, point_along_keeps_start_for_unrepresentable_results) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN, a value far beyond int and an infinity each fall back to the start point as given, not to
  // a clamped coordinate.
  for (const double distance : {nan, 1e300, -std::numeric_limits<double>::infinity()}) {
    const PixelPoint p = PointAlong(3, 4, 0.7, distance);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
  }
}

TEST_F(zoom_animation, zoom_out_first_and_last_frames) {
  const Picture old = fractal.picture;
  // The corners travel from (0, 0) and (239, 267) to those of the rectangle. After one of 15 steps
  // left is 48 / 15 = 3.2, so 3, and right is 239 - 47 / 15 = 235.87, so 236.
  fractal.AnimateZoom(PixelRect{48, 54, 192, 214}, false, false);

  ASSERT_EQ(surface.frames.size(), 16u);  // 15 frames and the exact last one
  // Frame 1: corners one fifteenth of the way, worked out by hand: (3, 4) and (236, 263).
  const Picture& first = surface.frames.front();
  EXPECT_TRUE(NonWhiteExactly(first, 3, 4, 236, 263));
  EXPECT_EQ(first.Pixel(3, 4), old.Pixel(0, 0));
  // Its outline goes around those corners, black, white, black from outside in.
  ASSERT_GE(surface.outlines.size(), 3u);
  EXPECT_EQ(surface.outlines[0].rect.left, 2);
  EXPECT_EQ(surface.outlines[0].rect.top, 3);
  EXPECT_EQ(surface.outlines[0].rect.right, 237);
  EXPECT_EQ(surface.outlines[0].rect.bottom, 264);

  const Picture& last = surface.frames.back();
  EXPECT_TRUE(NonWhiteExactly(last, 48, 54, 192, 214));
  EXPECT_EQ(last.Pixel(48, 54), old.Pixel(0, 0));
  // The off-screen picture holds the last frame, without any outline.
  EXPECT_EQ(fractal.picture.Pixels(), last.Pixels());
  EXPECT_EQ(surface.Shown().Pixels(), last.Pixels());
  // Three lines for each of the 15 frames; the exact last copy adds neither an outline nor a
  // pause.
  EXPECT_EQ(surface.outlines.size(), 15u * 3u);
  EXPECT_EQ(env.clock.SleepCount(), 15);
  EXPECT_EQ(env.clock.TickCount(), 1000u + 15u * 30u);
}

TEST_F(zoom_animation, zoom_in_over_the_whole_surface_keeps_the_picture) {
  const Picture old = fractal.picture;
  // Start and end corners coincide, so each frame is a one-to-one copy and has to match to the
  // pixel.
  fractal.AnimateZoom(PixelRect{0, 0, 239, 267}, true, false);
  ASSERT_EQ(surface.frames.size(), 16u);
  for (const Picture& frame : surface.frames) EXPECT_EQ(frame.Pixels(), old.Pixels());
  EXPECT_EQ(fractal.picture.Pixels(), old.Pixels());
}

TEST_F(zoom_animation, zoom_in_grows_the_rectangle_over_the_old_picture) {
  const Picture old = fractal.picture;
  const PixelRect rect{60, 67, 180, 201};
  fractal.AnimateZoom(rect, true, false);

  Picture expected = old;
  // The rectangle includes its right and bottom pixels: 180 - 60 + 1 = 121 across and 201 - 67 + 1
  // = 135 down.
  expected.StretchFrom(old, 0, 0, 240, 268, 60, 67, 121, 135);
  EXPECT_EQ(fractal.picture.Pixels(), expected.Pixels());
  // Not cleared between frames: frame 1 still shows the old picture's corner.
  EXPECT_EQ(surface.frames.front().Pixel(0, 0), old.Pixel(0, 0));
  // One fifteenth of the way from (60, 67) to (0, 0) is (56, 62.53), which rounds to (56, 63); the
  // rectangle's first pixel is drawn there.
  EXPECT_EQ(surface.frames.front().Pixel(56, 63), old.Pixel(60, 67));
}

TEST_F(zoom_animation, prepared_picture_blinks_and_is_not_overwritten) {
  // FillRect is given 240 and 268, one past the last pixel, whereas AnimateZoom takes 239 and 267
  // for the whole surface.
  fractal.animationPicture.FillRect(PixelRect{0, 0, 240, 268}, 0x00AA5500);
  const PixelRect rect{20, 30, 100, 120};
  fractal.AnimateZoom(rect, true, true);

  // Two blinks of the start rectangle before any frame: draw, erase, draw, erase.
  ASSERT_EQ(surface.partialCopies.size(), 2u);
  // Erasing copies one pixel more on each side than the rectangle, because the outer line of the
  // outline lies there.
  EXPECT_EQ(surface.partialCopies[0].left, 19);
  EXPECT_EQ(surface.partialCopies[0].top, 29);
  EXPECT_EQ(surface.partialCopies[0].right, 101);
  EXPECT_EQ(surface.partialCopies[0].bottom, 121);
  EXPECT_EQ(surface.outlines.size(), 2u * 3u + 15u * 3u);
  // Three pauses of 200 separate the four blink steps, then 15 frames take 30 each: 1000 + 600 +
  // 450 = 2050.
  EXPECT_EQ(env.clock.TickCount(), 1000u + 3u * 200u + 15u * 30u);
  // The whole prepared picture ends on the surface.
  for (const Colorref c : fractal.picture.Pixels()) ASSERT_EQ(c, 0x00AA5500u);
}

TEST_F(zoom_animation, without_animation_picture_nothing_is_drawn) {
  const Picture old = fractal.picture;
  // An empty animation picture makes AnimateZoom leave before the first frame, with the picture
  // and the clock untouched.
  fractal.animationPicture = Picture();
  fractal.AnimateZoom(PixelRect{48, 54, 192, 214}, false, false);
  EXPECT_TRUE(surface.frames.empty());
  EXPECT_TRUE(surface.outlines.empty());
  EXPECT_EQ(fractal.picture.Pixels(), old.Pixels());
  EXPECT_EQ(env.clock.SleepCount(), 0);
}

TEST_F(zoom_animation, no_pause_for_zero_or_negative_frame_time) {
  for (const int sleep : {0, -1}) {
    fractal.animZoomSleep = sleep;
    const std::uint32_t before = env.clock.TickCount();
    fractal.AnimateZoom(PixelRect{48, 54, 192, 214}, false, false);
    EXPECT_EQ(env.clock.TickCount(), before) << sleep;
  }
}

TEST_F(zoom_animation, a_stored_frame_time_beyond_a_second_pauses_a_second) {
  fractal.animZoomSleep = 2000000000;  // a stored "AnimZoomSleep": 23 days a frame
  const std::uint32_t before = env.clock.TickCount();
  fractal.AnimateZoom(PixelRect{48, 54, 192, 214}, false, false);
  // Each of the 15 pauses is capped at 1000 ms, so the stored number cannot hold up the zoom for
  // longer than 15 seconds.
  EXPECT_EQ(env.clock.TickCount() - before, 15u * 1000u);
}

TEST_F(zoom_animation, far_off_rectangle_is_stretched_without_walking_hidden_pixels) {
  // A transition between views far apart gives corners millions of pixels out.
  fractal.AnimateZoom(PixelRect{-1000000000, -1000000000, 1000000000, 1000000000}, false, false);
  ASSERT_EQ(surface.frames.size(), 16u);
  for (const Colorref c : fractal.picture.Pixels()) ASSERT_NE(c, kWhite);
}

TEST_F(zoom_animation, selection_outline_on_window_only_and_erased_from_picture) {
  // This colour differs from all those painted by PaintOrigins, so a pixel on the window shows
  // whether it was copied from the picture.
  constexpr Colorref kShown = 0x00123456;
  surface.MutableShown().FillRect(PixelRect{0, 0, 240, 268}, kShown);
  const Picture old = fractal.picture;
  // The corners come in reverse order and are sorted to 5..10 and 8..20 before the outline is put
  // one pixel outside them.
  fractal.DrawSelectionRect(PixelPoint{10, 20}, PixelPoint{5, 8}, true);

  // Spans (4, 7)-(11, 21); right and bottom excluded as GDI's Rectangle.
  const Picture& shown = surface.Shown();
  struct Case {
    int x, y;
    Colorref color;
  } cases[] = {
      {4, 7, kBlack},  {10, 20, kBlack}, {4, 20, kBlack},  // outer line
      {5, 8, kWhite},  {9, 19, kWhite},                    // middle line
      {6, 9, kBlack},  {8, 18, kBlack},                    // inner line
      {7, 10, kShown}, {11, 21, kShown}, {3, 6, kShown},   // inside and outside untouched
  };
  for (const Case& c : cases) EXPECT_EQ(shown.Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
  EXPECT_EQ(fractal.picture.Pixels(), old.Pixels());

  fractal.DrawSelectionRect(PixelPoint{10, 20}, PixelPoint{5, 8}, false);
  // Erasing copies the picture back over 4..11 and 7..21 inclusive, one column and one row more
  // than the outline covered. Beyond that the window must keep its own colour.
  for (int y = 0; y < 268; ++y) {
    for (int x = 0; x < 240; ++x) {
      const bool erased = x >= 4 && x <= 11 && y >= 7 && y <= 21;
      ASSERT_EQ(shown.Pixel(x, y), erased ? old.Pixel(x, y) : kShown) << x << "," << y;
    }
  }
}

TEST_F(zoom_animation, selection_outline_with_extreme_corners) {
  surface.MutableShown().FillRect(PixelRect{0, 0, 240, 268}, 0x00123456);
  // Growing these corners by one would overflow an int. The outline must lie wholly off the
  // surface and leave no line across it.
  fractal.DrawSelectionRect(PixelPoint{INT_MIN, INT_MIN}, PixelPoint{INT_MAX, INT_MAX}, true);
  for (const Colorref c : surface.Shown().Pixels()) ASSERT_EQ(c, 0x00123456u);

  // Left and right edges fall far outside, so just the horizontal lines cross the window: the top
  // ones at rows 4, 5 and 6, with row 7 already inside.
  fractal.DrawSelectionRect(PixelPoint{-100000000, 5}, PixelPoint{100000000, 10}, true);
  for (const int x : {0, 120, 239}) {
    EXPECT_EQ(surface.Shown().Pixel(x, 4), kBlack);
    EXPECT_EQ(surface.Shown().Pixel(x, 5), kWhite);
    EXPECT_EQ(surface.Shown().Pixel(x, 6), kBlack);
    EXPECT_EQ(surface.Shown().Pixel(x, 7), 0x00123456u);
  }
  fractal.DrawSelectionRect(PixelPoint{-100000000, 5}, PixelPoint{100000000, 10}, false);
  EXPECT_EQ(surface.Shown().Pixel(0, 4), fractal.picture.Pixel(0, 4));
}
