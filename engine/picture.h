#pragma once
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/colors.h"
#include "engine/geometry.h"
#include "engine/zeroed_memory.h"

// Storage whose elements start as 0 without being written (AllocateZeroed),
// so that a picture that is never drawn touches no page, and one that is
// drawn takes each page where it is first drawn. Only elements made by the
// sized constructor are 0; a vector of it must not grow into memory it used
// before.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = AllocateZeroed(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // the block's zero stays
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
  friend bool operator!=(const ZeroedAllocator&, const ZeroedAllocator&) { return false; }
};
using PixelVector = std::vector<Colorref, ZeroedAllocator<Colorref>>;

// A width x height buffer of COLORREF pixels, row 0 at the top, black
// (0) when made. Every operation clips to the buffer, so callers never check
// coordinates; Row and MutableRow do not.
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

  // Stores a block of `columns` x `rows` pixels at (x, y) given one column
  // after the other, a row at a time.
  void SetBlock(int x, int y, int columns, int rows, const Colorref* columnMajor);

  const Colorref* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width_]; }
  Colorref* MutableRow(int y) { return &pixels_[static_cast<std::size_t>(y) * width_]; }
  const PixelVector& Pixels() const { return pixels_; }
  PixelVector& MutablePixels() { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  PixelVector pixels_;
};
