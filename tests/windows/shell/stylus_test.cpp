/*
 * Sends pen messages to the main window and checks how a selection becomes a zoom. The select
 * command sets App().selection, a press starts the drag, moves redraw the outline, and a release
 * passes two corners as plane points to the fractal's ZoomToRect. A spy fractal records that call
 * without changing its view; one test uses the real fractal to see the view and its history
 * change.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

class StylusFixture : public ShellFixture {
 protected:
  // SendMessageW runs the window procedure before it returns, so state can be checked right after
  // each step. MAKELPARAM keeps 16 bits of each coordinate; a negative one such as -30 survives
  // only if it is read back as signed.
  void Pen(UINT message, int x, int y) {
    SendMessageW(Window(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  void Drag(POINT from, POINT to) {
    Pen(WM_LBUTTONDOWN, from.x, from.y);
    Pen(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2);
    Pen(WM_MOUSEMOVE, to.x, to.y);
    Pen(WM_LBUTTONUP, to.x, to.y);
  }
  // The plane point of a pixel, written out as the mapping says.
  static double PlaneX(const ViewWindow& v, int x) { return v.xmin + x * v.dx; }
  // Rows count downwards and the plane's y upwards: row lastRow - 1 maps to ymin, and row 0 to
  // ymin + (lastRow - 1) * dy.
  static double PlaneY(const ViewWindow& v, int y) {
    return v.ymin + static_cast<double>(v.lastRow - y - 1) * v.dy;
  }
};
using stylus = StylusFixture;

}  // namespace

TEST_F(stylus, drags_of_at_least_five_pixels_both_ways_zoom) {
  UseSpyFractals();
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  struct Case {
    POINT from;
    POINT to;
    bool zooms;
  };
  const Case cases[] = {
      {{10, 10}, {14, 110}, false},  // 4 x 100
      {{10, 10}, {110, 14}, false},  // 100 x 4
      {{30, 40}, {30, 40}, false},   // press and release at one point
      {{10, 10}, {15, 15}, true},    // 5 x 5
      {{200, 250}, {20, 30}, true},  // drawn up and left: corners passed unsorted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
    SpyFractal& spy = Spy();
    spy.zoomCalls.clear();
    Command(IDM_SELECT_ZOOM);
    ASSERT_TRUE(App().selection.selecting);
    // Clears any pending repaint, so an update region found after the drag was caused by the drag.
    ValidateRect(Window(), nullptr);
    Drag(c.from, c.to);
    EXPECT_FALSE(App().selection.selecting);
    EXPECT_FALSE(App().selection.dragging);
    EXPECT_EQ(Caption(Window()), L"Vortaxa");
    if (!c.zooms) {
      EXPECT_TRUE(spy.zoomCalls.empty());
      EXPECT_TRUE(GetUpdateRect(Window(), nullptr, FALSE));  // only repainted
      continue;
    }
    ASSERT_EQ(spy.zoomCalls.size(), 1u);
    const SpyFractal::ZoomCall& call = spy.zoomCalls[0];
    const ViewWindow& v = spy.view;
    // The spy left its view alone, so the mapping in force during the drag still applies. In the
    // last case x1 comes from column 200 and x2 from column 20.
    EXPECT_DOUBLE_EQ(call.x1, PlaneX(v, c.from.x));
    EXPECT_DOUBLE_EQ(call.y1, PlaneY(v, c.from.y));
    EXPECT_DOUBLE_EQ(call.x2, PlaneX(v, c.to.x));
    EXPECT_DOUBLE_EQ(call.y2, PlaneY(v, c.to.y));
    EXPECT_TRUE(call.zoomIn);
  }
}

TEST_F(stylus, outline_follows_the_pen_and_paint_removes_it) {
  UseSpyFractals(0);  // a white picture
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  GdiWindowSurface& surface = *App().surface;
  Command(IDM_SELECT_ZOOM);
  Pen(WM_LBUTTONDOWN, 50, 60);
  Pen(WM_MOUSEMOVE, 120, 150);
  // The three-line outline: black, white, black from the outside in, shown at once.
  EXPECT_EQ(surface.ShownPixel(49, 100), kBlack);
  // Row 100 crosses only the upright sides. The left one is black, white, black at 49, 50, 51; on
  // the right, 119 is the white middle line and 120 the black outer one.
  EXPECT_EQ(surface.ShownPixel(50, 100), kWhite);
  EXPECT_EQ(surface.ShownPixel(51, 100), kBlack);
  EXPECT_EQ(surface.ShownPixel(119, 100), kWhite);
  EXPECT_EQ(surface.ShownPixel(120, 100), kBlack);
  Pen(WM_MOUSEMOVE, 100, 120);
  EXPECT_EQ(surface.ShownPixel(120, 100), kWhite);  // the old outline was erased
  EXPECT_EQ(surface.ShownPixel(100, 100), kBlack);

  // A second pen down while dragging cancels; the next paint removes the outline.
  Pen(WM_LBUTTONDOWN, 100, 120);
  EXPECT_FALSE(App().selection.selecting);
  EXPECT_TRUE(Spy().zoomCalls.empty());
  // UpdateWindow paints only if something is invalid, so this also shows that the cancel asked for
  // a repaint.
  UpdateWindow(Window());
  EXPECT_EQ(surface.ShownPixel(49, 100), kWhite);
  EXPECT_EQ(surface.ShownPixel(100, 100), kWhite);
}

TEST_F(stylus, release_without_a_press_on_the_picture_zooms_nothing) {
  UseSpyFractals();
  StartProgram();
  Command(IDM_SELECT_ZOOM);
  Drag({10, 10}, {100, 100});  // leaves an anchor behind
  Spy().zoomCalls.clear();
  Command(IDM_SELECT_ZOOM);
  // Measured from the old anchor at 10,10 this would be 190 x 190, far above the five-pixel limit,
  // so only the lack of a press can keep it from zooming.
  Pen(WM_LBUTTONUP, 200, 200);  // pressed elsewhere, released on the picture
  EXPECT_TRUE(Spy().zoomCalls.empty());
  EXPECT_FALSE(App().selection.selecting);
  EXPECT_EQ(Caption(Window()), L"Vortaxa");
}

TEST_F(stylus, pen_outside_selection_mode_only_stops_a_slideshow) {
  UseSpyFractals();
  StartProgram();
  // Ninety pixels each way would be enough to zoom had the select command been sent first.
  Pen(WM_LBUTTONDOWN, 10, 10);
  Pen(WM_MOUSEMOVE, 100, 100);
  Pen(WM_LBUTTONUP, 100, 100);
  EXPECT_TRUE(Spy().zoomCalls.empty());
  EXPECT_FALSE(App().selection.selecting);
}

TEST_F(stylus, real_zoom_changes_the_view_and_keeps_the_old_one) {
  StartProgram();  // the Mandelbrot
  ASSERT_TRUE(WaitForCalculationEnd());
  Current().animZoom = false;
  const ViewWindow before = Current().view;
  const int historyBefore = Current().historyCount;
  Command(IDM_SELECT_ZOOM);
  Pen(WM_LBUTTONDOWN, 60, 60);
  Pen(WM_MOUSEMOVE, 180, 194);
  Pen(WM_LBUTTONUP, 180, 194);
  ASSERT_EQ(Current().historyCount, historyBefore + 1);
  // The old count is the index of the newly added entry.
  EXPECT_TRUE(Current().history[historyBefore].Equals(before));
  // The new view lies inside the old one, around the selected rectangle.
  const ViewWindow& after = Current().view;
  EXPECT_LT(after.spanX, before.spanX);
  EXPECT_GE(after.xmin, before.xmin);
  EXPECT_LE(after.xmax, before.xmax);
  // The middle of columns 60 and 180 is 120, that of rows 60 and 194 is 127; the centre may be off
  // by one pixel's step.
  EXPECT_NEAR(after.centerX, (PlaneX(before, 60) + PlaneX(before, 180)) / 2, before.dx);
  EXPECT_NEAR(after.centerY, (PlaneY(before, 60) + PlaneY(before, 194)) / 2, before.dy);
  Command(IDM_ZOOM_PREVIOUS);
  EXPECT_TRUE(Current().view.Equals(before));
}

TEST_F(stylus, drag_holds_the_pen_and_ends_when_released_outside_the_window) {
  UseSpyFractals();
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  SpyFractal& spy = Spy();
  Command(IDM_SELECT_ZOOM);
  Pen(WM_LBUTTONDOWN, 100, 100);
  EXPECT_EQ(GetCapture(), Window());
  Pen(WM_MOUSEMOVE, 400, 500);  // beyond the right and bottom edges
  EXPECT_TRUE(App().selection.dragging);
  // Released left of the window, below the picture: kept on its edges.
  Pen(WM_LBUTTONUP, -30, 300);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(App().selection.selecting);
  EXPECT_FALSE(App().selection.dragging);
  EXPECT_EQ(Caption(Window()), L"Vortaxa");
  ASSERT_EQ(spy.zoomCalls.size(), 1u);
  const ViewWindow& v = spy.view;
  // The release point decides, not the last move: column -30 becomes 0 and row 300 becomes the
  // last row.
  EXPECT_DOUBLE_EQ(spy.zoomCalls[0].x1, PlaneX(v, 100));
  EXPECT_DOUBLE_EQ(spy.zoomCalls[0].x2, PlaneX(v, 0));
  EXPECT_DOUBLE_EQ(spy.zoomCalls[0].y2, PlaneY(v, kScreenHeight - 1));
}

TEST_F(stylus, losing_the_pen_in_a_drag_cancels_the_selection) {
  UseSpyFractals();
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    HWND taker;  // nullptr: the capture is released by someone else
  };
  for (const Case& c : {Case{"taken by another window", other}, Case{"released", nullptr}}) {
    SCOPED_TRACE(c.name);
    Command(IDM_SELECT_ZOOM);
    Pen(WM_LBUTTONDOWN, 50, 50);
    Pen(WM_MOUSEMOVE, 150, 150);
    ValidateRect(Window(), nullptr);
    // Either way Windows sends WM_CAPTURECHANGED to the window losing the pen before the call
    // returns, so the state can be checked without pumping.
    if (c.taker != nullptr) {
      SetCapture(c.taker);
    } else {
      ReleaseCapture();
    }
    EXPECT_FALSE(App().selection.selecting);
    EXPECT_FALSE(App().selection.dragging);
    EXPECT_EQ(Caption(Window()), L"Vortaxa");
    EXPECT_TRUE(GetUpdateRect(Window(), nullptr, FALSE));  // the outline goes with the next paint
    Pen(WM_LBUTTONUP, 150, 150);  // the release no longer belongs to a selection
    EXPECT_TRUE(Spy().zoomCalls.empty());
    // In the first pass the other window still has the capture, which must be given up before the
    // next selection.
    ReleaseCapture();
  }
  DestroyWindow(other);
}
