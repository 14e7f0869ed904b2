#include "engine/picture.h"

#include <algorithm>

Picture::Picture(int width, int height) {
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBlack);
  }
}

Colorref Picture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Picture::FillRect(const PixelRect& rect, Colorref color) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, width_);
  const int bottom = std::min(rect.bottom, height_);
  for (int y = top; y < bottom; ++y) {
    Colorref* row = &pixels_[static_cast<std::size_t>(y) * width_];
    std::fill(row + left, row + std::max(left, right), color);
  }
}

void Picture::FillWhite() { std::fill(pixels_.begin(), pixels_.end(), kWhite); }

void Picture::CopyFrom(const Picture& source, int dx, int dy, int width, int height, int sx,
                       int sy) {
  // Clip against both pictures; a block of the same picture copies through a temporary.
  if (&source == this) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): source is this picture
    const Picture copy = source;
    CopyFrom(copy, dx, dy, width, height, sx, sy);
    return;
  }
  for (int row = 0; row < height; ++row) {
    const int ty = dy + row;
    const int fy = sy + row;
    if (ty < 0 || ty >= height_ || fy < 0 || fy >= source.height_) continue;
    for (int col = 0; col < width; ++col) {
      const int tx = dx + col;
      const int fx = sx + col;
      if (tx < 0 || tx >= width_ || fx < 0 || fx >= source.width_) continue;
      pixels_[static_cast<std::size_t>(ty) * width_ + tx] =
          source.pixels_[static_cast<std::size_t>(fy) * source.width_ + fx];
    }
  }
}

void Picture::StretchFrom(const Picture& source, int dx, int dy, int dw, int dh, int sx, int sy,
                          int sw, int sh) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (&source == this) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): source is this picture
    const Picture copy = source;
    StretchFrom(copy, dx, dy, dw, dh, sx, sy, sw, sh);
    return;
  }
  // Only the part of the block inside this picture is visited: the zoom
  // animation may stretch onto a block far larger than the picture.
  const long long firstRow = std::max(0LL, -static_cast<long long>(dy));
  const long long endRow = std::min<long long>(dh, static_cast<long long>(height_) - dy);
  const long long firstCol = std::max(0LL, -static_cast<long long>(dx));
  const long long endCol = std::min<long long>(dw, static_cast<long long>(width_) - dx);
  for (long long row = firstRow; row < endRow; ++row) {
    const long long ty = dy + row;
    const long long fy = sy + (row * sh) / dh;
    for (long long col = firstCol; col < endCol; ++col) {
      const long long tx = dx + col;
      const long long fx = sx + (col * sw) / dw;
      const bool inside = fx >= 0 && fx < source.width_ && fy >= 0 && fy < source.height_;
      pixels_[static_cast<std::size_t>(ty) * width_ + static_cast<std::size_t>(tx)] =
          inside ? source.pixels_[static_cast<std::size_t>(fy) * source.width_ +
                                  static_cast<std::size_t>(fx)]
                 : kBlack;
    }
  }
}

void Picture::Outline(const PixelRect& rect, Colorref color) {
  const int right = rect.right - 1;
  const int bottom = rect.bottom - 1;
  if (right < rect.left || bottom < rect.top) return;
  for (int x = rect.left; x <= right; ++x) {
    SetPixel(x, rect.top, color);
    SetPixel(x, bottom, color);
  }
  for (int y = rect.top; y <= bottom; ++y) {
    SetPixel(rect.left, y, color);
    SetPixel(right, y, color);
  }
}
