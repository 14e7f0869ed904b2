#pragma once
#include <windows.h>

#include <mutex>

#include "engine/picture.h"
#include "engine/window_surface.h"
#include "shell/scoped_gdi.h"

// The window's drawing surface. Drawing from the calculation thread goes to
// memory only (a SetPixel into a window DC costs more than the pixel's whole
// iteration under Wine); the user-interface thread copies what changed to the
// window on its frame timer. Drawing from the user-interface thread itself
// (painting, zoom animation frames, the selection outline, slideshow pictures)
// reaches the window at once, because the animation sleeps on that thread and
// no timer would fire in between.
//
// Like every WindowSurface it is called under the drawing fractal's lock; the
// frame copy takes that lock only while it copies pixels out.
class GdiWindowSurface : public WindowSurface {
 public:
  GdiWindowSurface(HWND window, int width, int height);
  GdiWindowSurface(const GdiWindowSurface&) = delete;
  GdiWindowSurface& operator=(const GdiWindowSurface&) = delete;
  ~GdiWindowSurface() override;

  // False when the bitmap of the shown pixels could not be created; the
  // surface then draws into memory only.
  bool IsValid() const { return frontBits_ != nullptr; }

  int Width() const override { return back_.Width(); }
  int Height() const override { return back_.Height(); }
  void SetPixel(int x, int y, Colorref color) override;
  void FillRect(const PixelRect& rect, Colorref color) override;
  void ShowPicture(const Picture& picture, int x, int y, int width, int height) override;
  void Outline(const PixelRect& rect, Colorref color) override;

  // User-interface thread: copies the pixels drawn since the last frame to the
  // window. lock is the drawing lock of the fractal that may be drawing, or
  // nullptr when none exists. Returns whether anything changed.
  bool PresentChanges(std::mutex* lock);
  // User-interface thread, around WM_PAINT: drawing then goes to the paint DC.
  void SetPaintDc(HDC dc) { paintDc_ = dc; }

  // What the window was last given, as COLORREF (0 outside).
  Colorref ShownPixel(int x, int y) const;
  // What the frame copies cost so far; for the frame-rate benchmark.
  struct FrameStatistics {
    long ticks = 0;              // PresentChanges calls
    long frames = 0;             // of them, those that carried changes
    long long copiedPixels = 0;  // pixels copied by those frames
    double waitSeconds = 0.0;    // waiting for the drawing lock
    double copySeconds = 0.0;    // copying to the shown bitmap, under the lock
    double blitSeconds = 0.0;    // copying the shown bitmap to the window
  };
  const FrameStatistics& Statistics() const { return statistics_; }

 private:
  bool OnUiThread() const { return GetCurrentThreadId() == uiThread_; }
  // Shown at once on the user-interface thread, at the next frame otherwise.
  void Changed(int left, int top, int right, int bottom);
  void MarkChanged(int left, int top, int right, int bottom);
  // Copies the clipped block from back_ to the shown bitmap and the window.
  void Present(int left, int top, int right, int bottom);
  void CopyToFront(int left, int top, int right, int bottom);
  void BlitToWindow(int left, int top, int right, int bottom);

  HWND window_;
  DWORD uiThread_;
  Picture back_;         // drawn pixels, COLORREF
  PixelRect changed_{};  // not yet shown; empty when right <= left
  ScopedBitmap frontBitmap_;
  ScopedMemoryDC frontDc_;
  HGDIOBJ previousObject_ = nullptr;
  std::uint32_t* frontBits_ = nullptr;  // 0x00RRGGBB, top-down
  HDC paintDc_ = nullptr;
  FrameStatistics statistics_;
};
