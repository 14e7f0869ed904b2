/*
 * Keeps two copies of the window's pixels: back_, which the drawing calls change, and a bitmap
 * holding what the window shows. Each drawing call ends in Changed, which presents the block at
 * once on the thread that built the surface and otherwise only widens the changed_ rectangle.
 * PresentChanges later takes that rectangle, copies it to the bitmap under the lock and blits it
 * after releasing the lock. Rectangles are half-open: right and bottom lie just outside.
 */
#include "shell/gdi_window_surface.h"

#include <algorithm>
#include <chrono>

namespace {

// COLORREF is 0x00BBGGRR; a 32-bit DIB pixel is 0x00RRGGBB.
constexpr std::uint32_t ToDibPixel(Colorref c) {
  // Swaps the red and blue bytes and leaves green in place: 0x00112233 becomes 0x00332211.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace

// Must run on the user-interface thread, whose id is remembered here to choose between presenting
// and marking.
GdiWindowSurface::GdiWindowSurface(HWND window, int width, int height)
    : window_(window), uiThread_(GetCurrentThreadId()), back_(width, height), frontDc_(nullptr) {
  back_.FillWhite();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first, as the picture
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  frontBitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // On failure frontBits_ stays null, which turns CopyToFront and BlitToWindow into no-ops while
  // back_ keeps working.
  if (frontBitmap_.Get() == nullptr || bits == nullptr || static_cast<HDC>(frontDc_) == nullptr) {
    return;
  }
  previousObject_ = SelectObject(frontDc_, frontBitmap_.Get());
  frontBits_ = static_cast<std::uint32_t*>(bits);
  std::fill(frontBits_, frontBits_ + static_cast<std::size_t>(width) * height, ToDibPixel(kWhite));
}

GdiWindowSurface::~GdiWindowSurface() {
  // The bitmap cannot be deleted while it is selected.
  if (previousObject_ != nullptr) SelectObject(frontDc_, previousObject_);
}

void GdiWindowSurface::SetPixel(int x, int y, Colorref color) {
  if (x < 0 || y < 0 || x >= back_.Width() || y >= back_.Height()) return;
  back_.SetPixel(x, y, color);
  Changed(x, y, x + 1, y + 1);
}

void GdiWindowSurface::FillRect(const PixelRect& rect, Colorref color) {
  back_.FillRect(rect, color);
  Changed(rect.left, rect.top, rect.right, rect.bottom);
}

void GdiWindowSurface::ShowPicture(const Picture& picture, int x, int y, int width, int height) {
  // Clip first: callers pass blocks far larger than the surface.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // Summed in 64 bits, because x plus a very large width could overflow an int.
  const long long wantRight = static_cast<long long>(x) + width;
  const long long wantBottom = static_cast<long long>(y) + height;
  const int right = static_cast<int>(
      std::min<long long>({wantRight, back_.Width(), static_cast<long long>(picture.Width())}));
  const int bottom = static_cast<int>(
      std::min<long long>({wantBottom, back_.Height(), static_cast<long long>(picture.Height())}));
  if (right <= left || bottom <= top) return;
  // Source and target positions are the same: x and y select a part of the picture and do not
  // shift it.
  back_.CopyFrom(picture, left, top, right - left, bottom - top, left, top);
  Changed(left, top, right, bottom);
}

void GdiWindowSurface::Outline(const PixelRect& rect, Colorref color) {
  back_.Outline(rect, color);
  Changed(rect.left, rect.top, rect.right, rect.bottom);
}

void GdiWindowSurface::Changed(int left, int top, int right, int bottom) {
  if (OnUiThread()) {
    Present(left, top, right, bottom);
  } else {
    MarkChanged(left, top, right, bottom);
  }
}

// Grows one bounding box instead of keeping a list. Pixels at (10,10) and (50,20) give the box
// 10,10 to 51,21; the undrawn pixels between them are copied too, which changes nothing visible.
// Runs under the drawing lock, as PresentChanges empties the box from the other thread.
void GdiWindowSurface::MarkChanged(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, back_.Width());
  bottom = std::min(bottom, back_.Height());
  if (right <= left || bottom <= top) return;
  if (changed_.right <= changed_.left) {
    changed_ = PixelRect{left, top, right, bottom};
    return;
  }
  changed_.left = std::min(changed_.left, left);
  changed_.top = std::min(changed_.top, top);
  changed_.right = std::max(changed_.right, right);
  changed_.bottom = std::max(changed_.bottom, bottom);
}

void GdiWindowSurface::CopyToFront(int left, int top, int right, int bottom) {
  if (frontBits_ == nullptr) return;
  const int width = back_.Width();
  for (int y = top; y < bottom; ++y) {
    const Colorref* source = back_.Row(y);
    // Rows of 32-bit pixels have no padding, so row y starts exactly y * width pixels in.
    std::uint32_t* target = frontBits_ + static_cast<std::size_t>(y) * width;
    for (int x = left; x < right; ++x) target[x] = ToDibPixel(source[x]);
  }
}

void GdiWindowSurface::BlitToWindow(int left, int top, int right, int bottom) {
  if (frontBits_ == nullptr) return;
  // During WM_PAINT the output has to go to the paint DC, which is clipped to the region being
  // repainted.
  if (paintDc_ != nullptr) {
    BitBlt(paintDc_, left, top, right - left, bottom - top, frontDc_, left, top, SRCCOPY);
    return;
  }
  ScopedGetDC dc(window_);
  if (static_cast<HDC>(dc) != nullptr) {
    BitBlt(dc, left, top, right - left, bottom - top, frontDc_, left, top, SRCCOPY);
  }
}

// Clips first, since FillRect and Outline pass their rectangles on unclipped and CopyToFront
// indexes memory directly.
void GdiWindowSurface::Present(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, back_.Width());
  bottom = std::min(bottom, back_.Height());
  if (right <= left || bottom <= top) return;
  CopyToFront(left, top, right, bottom);
  BlitToWindow(left, top, right, bottom);
}

bool GdiWindowSurface::PresentChanges(std::mutex* lock) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  ++statistics_.ticks;
  PixelRect rect;
  const auto start = Clock::now();
  {
    std::unique_lock<std::mutex> guard;
    if (lock != nullptr) guard = std::unique_lock<std::mutex>(*lock);
    const auto locked = Clock::now();
    statistics_.waitSeconds += seconds(start, locked);
    rect = changed_;
    // Taken and emptied under the same lock, so a pixel drawn after this point starts a new box
    // for the next frame.
    changed_ = PixelRect{};
    if (rect.right <= rect.left) return false;
    CopyToFront(rect.left, rect.top, rect.right, rect.bottom);
    statistics_.copySeconds += seconds(locked, Clock::now());
  }
  // The window copy runs outside the lock: the calculation never waits for GDI.
  const auto copied = Clock::now();
  BlitToWindow(rect.left, rect.top, rect.right, rect.bottom);
  statistics_.blitSeconds += seconds(copied, Clock::now());
  ++statistics_.frames;
  // Widened before multiplying; a full 240 by 320 frame adds 76800.
  statistics_.copiedPixels +=
      static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
  return true;
}

// Reads the shown bitmap and not back_, so a pixel still waiting for its frame gives its old
// colour. The result 0 also stands for a missing bitmap and equals black.
Colorref GdiWindowSurface::ShownPixel(int x, int y) const {
  if (frontBits_ == nullptr || x < 0 || y < 0 || x >= back_.Width() || y >= back_.Height()) {
    return 0;
  }
  const std::uint32_t p = frontBits_[static_cast<std::size_t>(y) * back_.Width() + x];
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
