/*
 * Checks a fractal's zoom operations (to a rectangle, by a factor, back to the previous view) by
 * the view they leave, the history they keep and what they draw. LoggingSurface records window
 * calls as a list of events, and ZoomFractal adds a start mark to the same list when a calculation
 * is prepared, so the order of animation and restart can be read from it. Rig joins the two to a
 * test environment. Calculations end at once without plotting, which keeps their pixels out of the
 * log. Several tests run with animation on and off and expect the same view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/fakes.h"

namespace {

// Logs what reaches the window, and where the calculation was started again.
class LoggingSurface : public PixelCallSurface {
 public:
  // kStart is not a window call: ZoomFractal pushes it, and its place among the others tells what
  // was drawn before the restart.
  enum Event { kFrame, kPartialCopy, kOutline, kPixel, kFill, kStart };
  using PixelCallSurface::PixelCallSurface;

  void SetPixel(int x, int y, Colorref color) override {
    events.push_back(kPixel);
    MemorySurface::SetPixel(x, y, color);
  }
  void FillRect(const PixelRect& rect, Colorref color) override {
    events.push_back(kFill);
    MemorySurface::FillRect(rect, color);
  }
  void ShowPicture(const Picture& picture, int x, int y, int w, int h) override {
    // Only a copy that covers the surface from corner to corner counts as a frame. It is kept by
    // value, so that a test can look at the 16th after the zoom has ended.
    const bool full = x == 0 && y == 0 && w == Width() && h == Height();
    events.push_back(full ? kFrame : kPartialCopy);
    if (full) frames.push_back(picture);
    MemorySurface::ShowPicture(picture, x, y, w, h);
  }
  void Outline(const PixelRect& rect, Colorref color) override {
    events.push_back(kOutline);
    outlines.push_back(rect);
    MemorySurface::Outline(rect, color);
  }

  // What was drawn before the first restart since the last Clear.
  std::vector<Event> BeforeStart() const {
    std::vector<Event> before;
    // With no start in the log, all events are returned.
    for (const Event e : events) {
      if (e == kStart) break;
      before.push_back(e);
    }
    return before;
  }
  void Clear() {
    events.clear();
    frames.clear();
    outlines.clear();
  }

  std::vector<Event> events;
  std::vector<Picture> frames;
  std::vector<PixelRect> outlines;
};

// The surface goes to the base class and is also kept as log, so it must outlive the fractal.
class ZoomFractal : public TestFractal {
 public:
  ZoomFractal(LoggingSurface& surface, HostServices& host)
      : TestFractal(surface, host), log(surface) {
    unitLimit = 0;  // each calculation ends at once and draws nothing
  }
  // Joined here, before the base destructors change the object's dynamic type
  // under a thread that may still be calling into it.
  ~ZoomFractal() override { EndCalculationThread(); }
  void PrepareCalculation() override {
    TestFractal::PrepareCalculation();
    log.events.push_back(LoggingSurface::kStart);
  }
  LoggingSurface& log;
};

struct Rig {
  explicit Rig(bool animate) {
    fractal.animZoom = animate;
    // A colour other than white everywhere, so that white in a frame comes from the zoom.
    fractal.picture.FillRect(PixelRect{0, 0, 240, 268}, 0x00336699);
  }
  // The order matters: members are destroyed from the last up, so the fractal joins its thread
  // while the surface, host and clock still exist.
  TestEnvironment env;
  LoggingSurface surface{240, 268};
  ZoomFractal fractal{surface, env.host};
};

// The bounds are inclusive. The check works both ways: a coloured pixel outside fails, and so does
// a white one inside, so the zoomed picture must have no white of its own.
bool WhiteOutside(const Picture& p, int left, int top, int right, int bottom) {
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      if ((p.Pixel(x, y) == kWhite) == inside) return false;
    }
  }
  return true;
}

// For views reached through different arithmetic, whose corners may differ by rounding.
void ExpectSameView(const ViewWindow& a, const ViewWindow& b, double tolerance) {
  EXPECT_NEAR(a.xmin, b.xmin, tolerance);
  EXPECT_NEAR(a.ymin, b.ymin, tolerance);
  EXPECT_NEAR(a.xmax, b.xmax, tolerance);
  EXPECT_NEAR(a.ymax, b.ymax, tolerance);
}

}  // namespace

// The history holds 16 views and keeps the oldest when full: the view before the seventeenth zoom,
// before[16], is not recorded, so the first step back lands on before[15] and the sixteenth on
// before[0].
TEST(zoom_operations, seventeen_zooms_and_seventeen_previous) {
  for (const bool animate : {false, true}) {
    SCOPED_TRACE(animate ? "animated" : "plain");
    Rig rig(animate);
    ZoomFractal& f = rig.fractal;
    std::vector<ViewWindow> before;
    for (int i = 0; i < 17; ++i) {
      before.push_back(f.view);
      const double qx = f.view.spanX / 4;
      const double qy = f.view.spanY / 4;
      // The rectangle runs from 1/4 of the span left of the centre to 3/8 right of it, so each
      // zoom narrows the view to 5/8 and moves its centre right by 1/16 of the span. No two views
      // in the list are alike.
      f.ZoomToRect(f.view.centerX - qx, f.view.centerY - qy, f.view.centerX + qx + qx / 2,
                   f.view.centerY + qy, true);
    }
    EXPECT_EQ(f.historyCount, 16);
    for (int i = 15; i >= 0; --i) {
      f.ZoomPrevious();
      EXPECT_TRUE(f.view.Equals(before[static_cast<std::size_t>(i)]))
          << "back to before zoom " << i + 1;
    }
    // The history is empty now, so one more step back must neither move the view nor stop or
    // restart the calculation; saveCalls stands for the stops.
    const int starts = f.prepareCalls.load();
    const int stops = f.saveCalls.load();
    f.ZoomPrevious();
    EXPECT_TRUE(f.view.Equals(before[0]));
    EXPECT_EQ(f.prepareCalls.load(), starts);
    EXPECT_EQ(f.saveCalls.load(), stops);
  }
}

TEST(zoom_operations, corner_order_of_a_stylus_rectangle_does_not_matter) {
  const double orders[][4] = {
      {10, 20, 50, 30}, {50, 20, 10, 30}, {10, 30, 50, 20}, {50, 30, 10, 20}};
  // Filled in the pass without animation, which comes first, and compared in the animated one.
  ViewWindow plain;
  for (const bool animate : {false, true}) {
    ViewWindow sorted;
    for (const auto& o : orders) {
      Rig rig(animate);
      rig.fractal.ZoomToRect(o[0], o[1], o[2], o[3], true);
      // The loop variable is a reference, so its address tells the first order from the rest; its
      // view is the one the other three must equal.
      if (&o == &orders[0]) sorted = rig.fractal.view;
      EXPECT_TRUE(rig.fractal.view.Equals(sorted)) << animate << " " << o[0] << "," << o[1];
      EXPECT_EQ(rig.fractal.historyCount, 1);
    }
    if (!animate) {
      // SetCorners works on a copy of the result, so that whatever it leaves alone compares equal.
      ViewWindow expected = sorted;
      expected.SetCorners(10, 20, 50, 30);
      EXPECT_TRUE(sorted.Equals(expected));
      plain = sorted;
    } else {
      // Fitting before SetCorners ends in the view of SetCorners alone, up to rounding.
      ExpectSameView(sorted, plain, 1e-9);
    }
  }
}

TEST(zoom_operations, tall_or_flat_rectangle_is_fitted_about_its_centre) {
  // The fitted view takes the surface's shape, about 0.896 wide to 1 high: 10 by 100 becomes 89.6
  // by 100, and 100 by 10 becomes 100 by 111.7. The short side grows, so the whole rectangle stays
  // in view.
  const double aspect = 240.0 / 268.0;
  struct Case {
    double x1, y1, x2, y2, spanX, spanY;
  } cases[] = {
      {0, 0, 10, 100, 100 * aspect, 100},  // tall: widened
      {0, 0, 100, 10, 100, 100 / aspect},  // flat: made taller
  };
  for (const bool animate : {false, true}) {
    for (const Case& c : cases) {
      Rig rig(animate);
      rig.fractal.ZoomToRect(c.x1, c.y1, c.x2, c.y2, true);
      const ViewWindow& v = rig.fractal.view;
      EXPECT_NEAR(v.centerX, (c.x1 + c.x2) / 2, 1e-9);
      EXPECT_NEAR(v.centerY, (c.y1 + c.y2) / 2, 1e-9);
      EXPECT_NEAR(v.spanX, c.spanX, 1e-9);
      EXPECT_NEAR(v.spanY, c.spanY, 1e-9);
    }
  }
}

TEST(zoom_operations, zoom_out_animates_into_its_rectangle) {
  Rig rig(true);
  ZoomFractal& f = rig.fractal;
  const ViewWindow old = f.view;
  f.ZoomByFactor(0.6);

  ASSERT_FALSE(rig.surface.outlines.empty());
  // The old view ends up 48 columns in, since (240 - 0.6 * 240) / 2 = 48. One of 16 steps is 3,
  // and the outline lies one pixel outside: 3 - 1 = 2.
  EXPECT_EQ(rig.surface.outlines[0].left, 2);  // frame 1 moves from the whole surface
  const auto before = rig.surface.BeforeStart();
  EXPECT_EQ(std::count(before.begin(), before.end(), LoggingSurface::kFrame), 16);
  // The 16th full copy is the exact last frame, shown before the restart.
  EXPECT_TRUE(WhiteOutside(rig.surface.frames[15], 48, 54, 192, 214));

  EXPECT_EQ(f.historyCount, 1);
  EXPECT_TRUE(f.history[0].Equals(old));
  EXPECT_DOUBLE_EQ(f.view.centerX, old.centerX);
  EXPECT_DOUBLE_EQ(f.view.centerY, old.centerY);
  EXPECT_NEAR(f.view.spanX, old.spanX / 0.6, 1e-9);

  // Animation must not change where the zoom ends.
  Rig plain(false);
  plain.fractal.ZoomByFactor(0.6);
  EXPECT_TRUE(plain.fractal.view.Equals(f.view));
}

TEST(zoom_operations, zoom_in_by_factor_starts_from_the_central_rectangle) {
  Rig rig(true);
  rig.fractal.ZoomByFactor(2.0);
  // Rectangle (60, 67, 180, 201); frame 1 corners (56, 63) and (184, 205), worked out by hand.
  ASSERT_FALSE(rig.surface.outlines.empty());
  // One of 16 steps outwards is 60 / 16 = 3.75 columns and 67 / 16 = 4.19 rows, which gives the
  // corners above; the outline is one pixel further out on each side.
  const PixelRect first = rig.surface.outlines[0];
  EXPECT_EQ(first.left, 55);
  EXPECT_EQ(first.top, 62);
  EXPECT_EQ(first.right, 185);
  EXPECT_EQ(first.bottom, 206);
}

TEST(zoom_operations, factor_one_does_nothing) {
  Rig rig(true);
  rig.fractal.ZoomByFactor(1.0);
  EXPECT_EQ(rig.fractal.historyCount, 0);
  EXPECT_EQ(rig.fractal.saveCalls.load(), 0);  // not even stopped
  EXPECT_EQ(rig.fractal.prepareCalls.load(), 0);
  EXPECT_TRUE(rig.surface.events.empty());
}

// Unlike a factor of one, these factors go through the whole operation, and only the change of
// view is left out.
TEST(zoom_operations, unusable_factor_keeps_view_but_records_and_restarts) {
  for (const bool animate : {false, true}) {
    for (const double factor : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
      Rig rig(animate);
      const ViewWindow old = rig.fractal.view;
      rig.fractal.ZoomByFactor(factor);
      EXPECT_TRUE(rig.fractal.view.Equals(old)) << factor;
      EXPECT_EQ(rig.fractal.historyCount, 1);
      EXPECT_EQ(rig.fractal.prepareCalls.load(), 1);
    }
  }
}

TEST(zoom_operations, previous_animates_as_the_reverse_zoom) {
  {
    Rig rig(true);
    rig.fractal.ZoomByFactor(0.6);
    rig.fractal.picture.FillRect(PixelRect{0, 0, 240, 268}, 0x00336699);  // as if calculated
    // Without this, outlines[0] and frames.front() would belong to the first zoom.
    rig.surface.Clear();
    rig.fractal.ZoomPrevious();
    // The restored view lies inside: a zoom in from about (48, 54), not cleared to white.
    ASSERT_FALSE(rig.surface.outlines.empty());
    // Frame 1 has moved 48 / 16 = 3 columns outwards and the outline lies one further, at about
    // 44.
    EXPECT_GT(rig.surface.outlines[0].left, 40);
    EXPECT_GT(rig.surface.outlines[0].top, 45);
    EXPECT_NE(rig.surface.frames.front().Pixel(0, 0), kWhite);
    EXPECT_EQ(rig.fractal.historyCount, 0);
  }
  {
    Rig rig(true);
    rig.fractal.ZoomToRect(-60, -67, 60, 67, true);
    rig.fractal.picture.FillRect(PixelRect{0, 0, 240, 268}, 0x00336699);
    rig.surface.Clear();
    rig.fractal.ZoomPrevious();
    // The old window lies inside the restored one: a zoom out onto white.
    ASSERT_FALSE(rig.surface.outlines.empty());
    EXPECT_LT(rig.surface.outlines[0].left, 10);
    // Full copies made after the restart would be counted here too, so 16 means the animation's
    // own and no more.
    ASSERT_EQ(rig.surface.frames.size(), 16u);
    // Row of y = trunc(lastRow - (y - ymin) * pixelsPerUnitY): 67 maps to row 66.
    EXPECT_TRUE(WhiteOutside(rig.surface.frames[15], 60, 66, 180, 200));
  }
}

TEST(zoom_operations, previous_to_an_identical_view_only_restarts) {
  Rig rig(true);
  // Pushing alone starts nothing, so the single start counted below belongs to ZoomPrevious.
  rig.fractal.PushZoomHistory();
  rig.fractal.ZoomPrevious();
  EXPECT_TRUE(rig.surface.BeforeStart().empty());
  EXPECT_EQ(rig.fractal.prepareCalls.load(), 1);
  EXPECT_EQ(rig.fractal.historyCount, 0);
}

TEST(zoom_operations, nothing_is_drawn_before_the_restart_without_animation) {
  Rig rig(false);
  ZoomFractal& f = rig.fractal;
  f.ZoomToRect(-10, -10, 30, 20, true);
  EXPECT_TRUE(rig.surface.BeforeStart().empty());
  // BeforeStart ends at the first start in the log, so each operation needs an empty one.
  rig.surface.Clear();
  f.ZoomByFactor(0.6);
  EXPECT_TRUE(rig.surface.BeforeStart().empty());
  rig.surface.Clear();
  f.ZoomPrevious();
  EXPECT_TRUE(rig.surface.BeforeStart().empty());
  EXPECT_EQ(f.prepareCalls.load(), 3);
  // Two zooms added an entry each and the step back took one.
  EXPECT_EQ(f.historyCount, 1);
}

TEST(zoom_operations, degenerate_view_zooms_without_animation) {
  Rig rig(true);
  rig.fractal.view.SetCorners(1, 1, 1, 1);  // every plane point is "no pixel"
  rig.fractal.ZoomToRect(0, 0, 2, 2, true);
  EXPECT_TRUE(rig.surface.BeforeStart().empty());
  EXPECT_EQ(rig.fractal.historyCount, 1);
  // The centre of the new rectangle, (0 + 2) / 2; the zero span of the old view must not carry
  // over.
  EXPECT_NEAR(rig.fractal.view.centerX, 1.0, 1e-12);
  EXPECT_GT(rig.fractal.view.spanX, 0.0);
}
