#pragma once
#include "engine/colors.h"
#include "engine/geometry.h"
#include "engine/picture.h"

// What the user sees: the window's drawing surface. The Fractal calls it only
// while it holds its drawing lock, so implementations need no lock of their own
// against the calculation thread.
class WindowSurface {
 public:
  virtual ~WindowSurface() = default;

  // Client-area size at the time of asking.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual void SetPixel(int x, int y, Colorref color) = 0;
  // Right and bottom excluded.
  virtual void FillRect(const PixelRect& rect, Colorref color) = 0;
  // Copies the width x height block at (x, y) of the picture to the same place.
  virtual void ShowPicture(const Picture& picture, int x, int y, int width, int height) = 0;
  // Pixels just plotted into the picture, the width x height block at (x, y):
  // what SetPixel of each, a column at a time from the left, each from the
  // top, would show. One call a run instead of one a pixel.
  virtual void ShowPlotted(const Picture& picture, int x, int y, int width, int height) {
    ShowPicture(picture, x, y, width, height);
  }
  // One-pixel outline, right and bottom excluded (GDI Rectangle, null brush).
  virtual void Outline(const PixelRect& rect, Colorref color) = 0;
};

// A window surface in memory: tests and the renderer.
class MemorySurface : public WindowSurface {
 public:
  MemorySurface(int width, int height) : picture_(width, height) {}

  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  void SetPixel(int x, int y, Colorref color) override { picture_.SetPixel(x, y, color); }
  void FillRect(const PixelRect& rect, Colorref color) override { picture_.FillRect(rect, color); }
  void ShowPicture(const Picture& picture, int x, int y, int width, int height) override {
    picture_.CopyFrom(picture, x, y, width, height, x, y);
  }
  void Outline(const PixelRect& rect, Colorref color) override { picture_.Outline(rect, color); }

  const Picture& Shown() const { return picture_; }
  Picture& MutableShown() { return picture_; }

 private:
  Picture picture_;
};
