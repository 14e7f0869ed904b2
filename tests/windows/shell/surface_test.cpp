/*
 * Follows pixels from the fractal's drawing calls through the surface to the window itself.
 * ShownPixel asks the surface what it has put on show, WindowPixel what the display holds. Drawing
 * from another thread waits for the frame timer, drawing on the window's own thread appears at
 * once, and a paint copies the picture back.
 */
#include <windows.h>

#include <thread>

#include <gtest/gtest.h>

#include "shell/gdi_window_surface.h"
#include "shell/scoped_gdi.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

using gdi_surface = ShellFixture;

// What the real window shows at a client point, read back from the display.
Colorref WindowPixel(HWND window, int x, int y) {
  // GetPixel fails on a hidden or covered point, so the window has to be in view for the
  // comparisons.
  ScopedGetDC dc(window);
  return static_cast<Colorref>(GetPixel(dc, x, y));
}

}  // namespace

TEST_F(gdi_surface, calculation_pixels_reach_the_window_without_a_paint) {
  UseSpyFractals(0);
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  // Settles any pending paint, so that an update region seen later can only have arisen after
  // this.
  UpdateWindow(Window());
  ASSERT_EQ(App().surface->ShownPixel(7, 9), kWhite);

  // Red low, blue high: a swapped conversion would show 0x563412.
  const Colorref color = 0x00123456;
  std::thread calculation([&] {
    Current().PlotPixel(7, 9, color);
    Current().FillRectangle(PixelRect{20, 30, 40, 35}, color);
  });
  // While this thread waits here it handles no messages, so the frame timer cannot run before the
  // next check.
  calculation.join();
  // Off the user-interface thread only memory changed...
  EXPECT_EQ(App().surface->ShownPixel(7, 9), kWhite);
  EXPECT_FALSE(GetUpdateRect(Window(), nullptr, FALSE));
  // ...and the frame timer carries it to the window, with no paint asked for.
  ASSERT_TRUE(PumpUntil([] { return App().surface->ShownPixel(7, 9) == 0x00123456; }));
  EXPECT_EQ(App().surface->ShownPixel(39, 34), color);
  EXPECT_EQ(App().surface->ShownPixel(40, 35), kWhite);  // right and bottom excluded
  EXPECT_EQ(WindowPixel(Window(), 7, 9), color);
  EXPECT_EQ(WindowPixel(Window(), 25, 32), color);
}

TEST_F(gdi_surface, user_interface_drawing_is_shown_at_once) {
  UseSpyFractals(0);
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  Current().PlotPixel(3, 4, MakeRgb(0, 200, 0));
  EXPECT_EQ(App().surface->ShownPixel(3, 4), MakeRgb(0, 200, 0));
  EXPECT_EQ(WindowPixel(Window(), 3, 4), MakeRgb(0, 200, 0));
}

TEST_F(gdi_surface, paint_copies_the_picture_back) {
  UseSpyFractals(0);
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  {
    // Drawn into the picture only, as a finished calculation leaves it.
    std::lock_guard<std::mutex> lock(Current().DrawingLock());
    Current().picture.FillRect(PixelRect{100, 100, 110, 110}, MakeRgb(10, 20, 30));
  }
  // The lock ended with the block, so it is not held while the paint runs on this thread.
  EXPECT_EQ(App().surface->ShownPixel(105, 105), kWhite);
  RECT area{100, 100, 110, 110};
  InvalidateRect(Window(), &area, FALSE);
  UpdateWindow(Window());
  EXPECT_EQ(App().surface->ShownPixel(105, 105), MakeRgb(10, 20, 30));
  EXPECT_EQ(WindowPixel(Window(), 105, 105), MakeRgb(10, 20, 30));
  EXPECT_FALSE(GetUpdateRect(Window(), nullptr, FALSE));
}

TEST(gdi_surface_clipping, clips_what_falls_outside) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  {
    // The inner block destroys the surface before its window.
    GdiWindowSurface surface(window, 20, 10);
    ASSERT_TRUE(surface.IsValid());
    Picture picture(30, 30);
    picture.FillRect(PixelRect{0, 0, 30, 30}, MakeRgb(1, 2, 3));
    surface.SetPixel(-1, 0, kBlack);
    surface.SetPixel(20, 0, kBlack);
    // The extent runs far past both picture and surface; columns 15 to 19 and rows 5 to 9 are what
    // is left to fill.
    surface.ShowPicture(picture, 15, 5, 2000000000, 2000000000);
    EXPECT_EQ(surface.ShownPixel(19, 9), MakeRgb(1, 2, 3));
    EXPECT_EQ(surface.ShownPixel(14, 9), kWhite);
    surface.Outline(PixelRect{-5, -5, 3, 3}, kBlack);
    // With the right edge excluded, the outline's last column is 2; its left and top lines lie off
    // the surface.
    EXPECT_EQ(surface.ShownPixel(2, 0), kBlack);
    EXPECT_EQ(surface.ShownPixel(1, 1), kWhite);
    EXPECT_EQ(surface.ShownPixel(25, 25), 0u);
  }
  DestroyWindow(window);
}
