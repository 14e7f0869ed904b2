#pragma once
#include <cstdint>
#include <vector>

#include "engine/colors.h"
#include "engine/geometry.h"

// A width x height buffer of COLORREF pixels, row 0 at the top. Every
// operation clips to the buffer, so callers never check coordinates.
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height);

  bool IsValid() const { return width_ > 0 && height_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  Colorref Pixel(int x, int y) const;  // 0 outside
  void SetPixel(int x, int y, Colorref color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
  }
  // Right and bottom excluded, as FillRect.
  void FillRect(const PixelRect& rect, Colorref color);
  void FillWhite();
  // Copies a width x height block from source (sx, sy) to (dx, dy), as BitBlt.
  void CopyFrom(const Picture& source, int dx, int dy, int width, int height, int sx, int sy);
  // Scales the source block onto the destination block by nearest neighbour,
  // as StretchBlt in its default mode. Negative extents are not mirrored: an
  // empty or negative size draws nothing.
  void StretchFrom(const Picture& source, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                   int sh);
  // One-pixel outline as GDI Rectangle with a null brush: right and bottom excluded.
  void Outline(const PixelRect& rect, Colorref color);

  const Colorref* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width_]; }
  const std::vector<Colorref>& Pixels() const { return pixels_; }
  std::vector<Colorref>& MutablePixels() { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Colorref> pixels_;
};
