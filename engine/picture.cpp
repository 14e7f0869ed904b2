/*
 * Holds a picture as one row-major array and fills, copies, stretches and outlines rectangles in
 * it. Operations that address rows directly first cut the rectangle to the picture, since a row
 * pointer has no bounds of its own. Copying or stretching a picture onto itself goes through a
 * temporary, so that pixels already written are not read back as source.
 */
#include "engine/picture.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// A column-major 4 x 4 tile turned in registers and stored as four row
// pieces: four loads of a column's neighbours instead of sixteen loads a
// column apart.
void StoreTurnedTile(const Colorref* from, std::size_t columnStride, Colorref* to,
                     std::size_t rowStride) {
  const auto load = [&](int j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j * columnStride));
  };
  const __m128i c0 = load(0);
  const __m128i c1 = load(1);
  const __m128i c2 = load(2);
  const __m128i c3 = load(3);
  // Interleaving pairs of columns, then pairs of pairs, transposes the tile. With columns 0-3,
  // 4-7, 8-11 and 12-15, low01 is 0 4 1 5 and low23 is 8 12 9 13; their low halves give row 0 4 8
  // 12, their high halves 1 5 9 13.
  const __m128i low01 = _mm_unpacklo_epi32(c0, c1);
  const __m128i low23 = _mm_unpacklo_epi32(c2, c3);
  const __m128i high01 = _mm_unpackhi_epi32(c0, c1);
  const __m128i high23 = _mm_unpackhi_epi32(c2, c3);
  const auto store = [&](int i, __m128i row) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * rowStride), row);
  };
  store(0, _mm_unpacklo_epi64(low01, low23));
  store(1, _mm_unpackhi_epi64(low01, low23));
  store(2, _mm_unpacklo_epi64(high01, high23));
  store(3, _mm_unpackhi_epi64(high01, high23));
}
#endif

}  // namespace

Picture::Picture(int width, int height) {
  // Unless both sizes are positive nothing is allocated. The casts make the product a size_t, so a
  // large picture does not overflow int.
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
    static_assert(kBlack == 0, "a new picture is black by its zeroed storage");
    pixels_ = PixelVector(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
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
    // The max turns a rectangle wholly left of the picture into an empty range: columns -5 to -2
    // clip to left 0 and right -2, and std::fill must not get an end before its start.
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
    // Recurses only once, as copy is a different object.
    CopyFrom(copy, dx, dy, width, height, sx, sy);
    return;
  }
  // Clipped once, then copied a row at a time.
  long long left = 0;
  long long top = 0;
  long long right = width;
  long long bottom = height;
  const auto clip = [&](long long offset, long long limit, long long* low, long long* high) {
    *low = std::max(*low, -offset);
    *high = std::min(*high, limit - offset);
  };
  clip(dx, width_, &left, &right);
  clip(sx, source.width_, &left, &right);
  clip(dy, height_, &top, &bottom);
  clip(sy, source.height_, &top, &bottom);
  if (right <= left || bottom <= top) return;
  for (long long row = top; row < bottom; ++row) {
    const Colorref* from = source.Row(static_cast<int>(sy + row)) + (sx + left);
    std::copy(from, from + (right - left), MutableRow(static_cast<int>(dy + row)) + (dx + left));
  }
}

void Picture::SetBlock(int x, int y, int columns, int rows, const Colorref* columnMajor) {
  // Compares with width_ - columns because x + columns could overflow.
  const bool inside =
      x >= 0 && y >= 0 && columns >= 0 && rows >= 0 && x <= width_ - columns && y <= height_ - rows;
  // Shared by both loops: the tiles leave i at the first row not yet stored. For 7 columns by 10
  // rows, tiles cover rows 0-7 of columns 0-3, the loop beside them columns 4-6, and the last loop
  // rows 8 and 9. A block partly outside skips the tiles and goes pixel by pixel from row 0.
  int i = 0;
#if defined(__SSE2__)
  if (inside) {
    const auto stride = static_cast<std::size_t>(rows);
    const auto rowStride = static_cast<std::size_t>(width_);
    for (; i + 4 <= rows; i += 4) {
      Colorref* row = MutableRow(y + i) + x;
      int j = 0;
      for (; j + 4 <= columns; j += 4)
        StoreTurnedTile(columnMajor + j * stride + i, stride, row + j, rowStride);
      for (; j < columns; ++j) {
        for (int r = 0; r < 4; ++r) row[r * rowStride + j] = columnMajor[j * stride + i + r];
      }
    }
  }
#endif
  for (; i < rows; ++i) {
    // Pixel j of row i is columnMajor[j * rows + i], so neighbours in a row lie rows entries
    // apart.
    const Colorref* from = columnMajor + i;
    if (!inside) {
      for (int j = 0; j < columns; ++j)
        SetPixel(x + j, y + i, from[static_cast<std::size_t>(j) * rows]);
      continue;
    }
    Colorref* row = MutableRow(y + i) + x;
    for (int j = 0; j < columns; ++j) row[j] = from[static_cast<std::size_t>(j) * rows];
  }
}

void Picture::StretchFrom(const Picture& source, int dx, int dy, int dw, int dh, int sx, int sy,
                          int sw, int sh) {
  // Also keeps the divisions by dw and dh below from dividing by zero.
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
    // Rows count from the block's top even when that lies outside the picture, so clipping does
    // not shift the image. The division rounds down without blending: 2 source rows onto 4 give 0
    // 0 1 1, and 4 onto 2 give 0 and 2. The product is 64-bit, as two large int sizes would
    // overflow.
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

// The right and bottom edges are excluded, as in FillRect: (2, 3, 6, 5) outlines columns 2 to 5
// and rows 3 to 4. An empty rectangle draws nothing.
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
