/*
 * Checks the arithmetic of a zoom sequence: the view, the iteration count and the file name of
 * each frame, numbered from 1. View sizes and iteration counts change by a constant factor, so n
 * frames make n - 1 equal steps. Separate tests hold the checks that refuse views and targets for
 * which doubles fail, by overflow, underflow or lost digits. The progress text with its estimate
 * of the time left comes last.
 */
#include "render/zoom_sequence.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/file_io.h"
#include "render/progress_line.h"

namespace {

double Width(const PlaneRect& r) { return r.xmax - r.xmin; }
double Height(const PlaneRect& r) { return r.ymax - r.ymin; }

TEST(zoom_sequence, ends_exact_constant_factor_and_a_fixed_point) {
  const PlaneRect start{-2.0, -1.0, 1.0, 1.0};
  const PlaneRect target{-0.76, 0.09, -0.73, 0.11};
  constexpr std::uint32_t kFrames = 7;
  const PlaneRect first = SequenceFrameView(start, target, 1, kFrames);
  const PlaneRect last = SequenceFrameView(start, target, kFrames, kFrames);
  // Compared without a tolerance: the end frames must give back the very corners, not a power that
  // rounds near them.
  EXPECT_EQ(first.xmin, start.xmin);
  EXPECT_EQ(first.ymax, start.ymax);
  EXPECT_EQ(last.xmin, target.xmin);
  EXPECT_EQ(last.xmax, target.xmax);
  EXPECT_EQ(last.ymin, target.ymin);
  EXPECT_EQ(last.ymax, target.ymax);

  // Seven frames make six steps: the width goes from 3 to 0.03, a ratio of 0.01, so each step is
  // 0.01^(1/6), about 0.464.
  const double factor = std::pow(Width(target) / Width(start), 1.0 / (kFrames - 1));
  // The point both ends show at the same place: p = c0 + (c1 - c0) / (1 - q).
  const double q = Width(target) / Width(start);
  // With q = 0.01 this is -0.5 - 0.245 / 0.99, about -0.7475, which lies 0.4175 of the width from
  // the left edge in both views.
  const double px = -0.5 + (-0.745 + 0.5) / (1 - q);
  for (std::uint32_t k = 1; k < kFrames; ++k) {
    const PlaneRect a = SequenceFrameView(start, target, k, kFrames);
    const PlaneRect b = SequenceFrameView(start, target, k + 1, kFrames);
    EXPECT_NEAR(Width(b) / Width(a), factor, 1e-9) << k;
    EXPECT_NEAR(Height(b) / Height(a), factor, 1e-9) << k;
    EXPECT_NEAR((px - a.xmin) / Width(a), (px - start.xmin) / Width(start), 1e-9) << k;
  }
}

TEST(zoom_sequence, a_pan_moves_evenly) {
  const PlaneRect start{0, 0, 2, 1};
  const PlaneRect target{4, 2, 6, 3};
  // Equal sizes make q = 1, where the fixed point's division by 1 - q has no value, so a pan
  // cannot go by that point. Frame 3 of 5 is halfway: xmin goes from 0 to 4 and stands at 2.
  const PlaneRect middle = SequenceFrameView(start, target, 3, 5);
  EXPECT_DOUBLE_EQ(middle.xmin, 2.0);
  EXPECT_DOUBLE_EQ(middle.ymin, 1.0);
  EXPECT_DOUBLE_EQ(Width(middle), 2.0);
}

TEST(zoom_sequence, views_near_the_largest_double_stay_finite) {
  // The corners' sum overflows, their midpoint does not.
  const PlaneRect start{-1e300, -9.6e307, 1e300, -9.5e307};
  const PlaneRect target{0, 0, 1e300, 1e300};
  ASSERT_TRUE(ReachableByConstantFactor(start, target));
  for (std::uint32_t k = 1; k <= 4; ++k) {
    const PlaneRect v = SequenceFrameView(start, target, k, 4);
    EXPECT_TRUE(std::isfinite(v.ymin) && std::isfinite(v.ymax)) << k;
  }
}

TEST(zoom_sequence, views_the_arithmetic_cannot_show_are_refused) {
  const double inf = HUGE_VAL;
  const struct {
    double x1, y1, x2, y2;
    bool renderable;
  } cases[] = {
      {-2, -1, 1, 1, true},
      {-8.5e307, -1, 8.5e307, 1, false},  // finite as given, infinite once widened
      {0, 0, 0, 0, false},
      {-0.5, 0, -0.5, 1e-320, false},  // widened below the precision of -0.5
      {1e-300, 1e-300, 2e-300, 2e-300, true},
      {0, 0, inf, 1, false},
  };
  for (const auto& c : cases) {
    ViewWindow view;
    // The pixel size sets the shape that the corners are widened to: a width of 1.7e308 across 240
    // by 268 pixels calls for a height of about 1.9e308, which no double holds.
    view.SetPixelSize(240, 268);
    view.SetCorners(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(IsRenderableView(view), c.renderable) << c.x1 << " " << c.y1 << " " << c.x2;
  }
}

TEST(zoom_sequence, a_constant_factor_needs_two_sizes_above_zero) {
  const PlaneRect start{-2, -1, 1, 1};
  EXPECT_TRUE(ReachableByConstantFactor(start, {-0.76, 0.09, -0.73, 0.11}));
  EXPECT_TRUE(ReachableByConstantFactor(start, {5, 5, 8, 7}));
  EXPECT_FALSE(ReachableByConstantFactor(start, {0, 0, 0, 0}));
  EXPECT_FALSE(ReachableByConstantFactor(start, {0, 0, 1, 0}));
  // A ratio that underflows to zero, and one that overflows.
  EXPECT_FALSE(ReachableByConstantFactor({0, 0, 1e300, 1e300}, {0, 0, 1e-300, 1e-300}));
  EXPECT_FALSE(ReachableByConstantFactor({0, 0, 1e-300, 1e-300}, {0, 0, 1e300, 1e300}));
  // A ratio of 1e-320 is finite and above zero but has lost most of its digits.
  EXPECT_FALSE(ReachableByConstantFactor({0, 0, 1e110, 1e110}, {0, 0, 1e-210, 1e-210}));
}

TEST(zoom_sequence, iterations_ramp_by_a_constant_factor) {
  const struct {
    int first;
    int last;
    std::uint32_t frame;
    std::uint32_t frames;
    int expected;
  } cases[] = {
      {200, 300, 1, 5, 200}, {200, 300, 5, 5, 300},    {200, 300, 3, 5, 245},  // 200 * 1.5^0.5
      {300, 200, 3, 5, 245}, {100, 10000, 2, 3, 1000}, {200, 200, 2, 9, 200},
      {1, 2, 2, 3, 1},       {7, 9, 2, 2, 9},
  };
  // The exponent is (frame - 1) / (frames - 1) and the result is rounded to the nearest: from 1 to
  // 2, frame 2 of 3 gives 2^0.5, about 1.41, and so 1.
  for (const auto& c : cases) {
    EXPECT_EQ(SequenceFrameIterations(c.first, c.last, c.frame, c.frames), c.expected)
        << c.first << " to " << c.last << ", frame " << c.frame << " of " << c.frames;
  }
  // Each frame's count a constant factor from the last, within the rounding.
  for (std::uint32_t frame = 2; frame <= 20; ++frame) {
    const double ratio = static_cast<double>(SequenceFrameIterations(100, 100000, frame, 20)) /
                         SequenceFrameIterations(100, 100000, frame - 1, 20);
    EXPECT_NEAR(ratio, std::pow(1000.0, 1.0 / 19), 0.01) << frame;
  }
}

TEST(zoom_sequence, frame_names) {
  const struct {
    const wchar_t* output;
    std::uint32_t frame, frames;
    const wchar_t* expected;
  } cases[] = {
      {L"out.png", 1, 50, L"out-0001.png"},
      {L"a/b.c/out.PNG", 12, 50, L"a/b.c/out-0012.PNG"},
      {L"a.b/out", 3, 9, L"a.b/out-0003"},
      {L"out.png", 7, 123456, L"out-000007.png"},
      {L"x.tar.bmp", 10000, 10000, L"x.tar-10000.bmp"},
      {L"C:\\pics.d\\z.png", 2, 3, L"C:\\pics.d\\z-0002.png"},
  };
  // The number goes before the last dot of the file name, not of a folder, and has four digits or
  // as many as the frame count needs: 123456 frames give six.
  for (const auto& c : cases) {
    EXPECT_EQ(FrameOutputPath(c.output, c.frame, c.frames), c.expected) << ToUtf8(c.output);
  }
}

TEST(progress_line, percent_times_and_frames) {
  ProgressFigures f;
  f.done = 250;
  f.total = 1000;
  f.elapsedSeconds = 10;
  EXPECT_EQ(FormatProgress(f), "25% of 1000 pixels, 0:10 elapsed, 0:30 left");
  // With nothing done there is no rate to work from, so the time left is unknown.
  f.done = 0;
  EXPECT_EQ(FormatProgress(f), "0% of 1000 pixels, 0:10 elapsed, ? left");
  f.done = 2000;  // Tesseral and the final report never pass 100
  f.unit = "points";
  f.elapsedSeconds = 3725;
  EXPECT_EQ(FormatProgress(f), "100% of 1000 points, 1:02:05 elapsed, 0:00 left");
  // The second of four frames in this run, half done: 1.5 of 4 in 30 s leaves 50 s.
  f = ProgressFigures{};
  f.done = 50;
  f.total = 100;
  f.elapsedSeconds = 30;
  f.frame = 12;
  f.frameCount = 40;
  // The estimate goes by the place in this run, 2 of 4, and not by frame 12 of 40: 30 s for 1.5
  // frames is 20 s each, so the 2.5 left take 50 s.
  f.framePlace = 2;
  f.framesInRun = 4;
  EXPECT_EQ(FormatProgress(f), "frame 12/40, 50% of 100 pixels, 0:30 elapsed, 0:50 left");
}

}  // namespace
