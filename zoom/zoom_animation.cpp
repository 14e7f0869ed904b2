// The zoom animation and the three-line selection outline.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "engine/fractal.h"
#include "zoom/zoom_geometry.h"

namespace {

constexpr int kFrames = 15;
constexpr double kStep = 0.06666666666666667;  // 1/15 of each corner's path
constexpr std::uint32_t kBlinkMs = 200;

int Clamp(long long value, long long low, long long high) {
  return static_cast<int>(std::min(std::max(value, low), high));
}

// Corners far outside the surface are pulled to just beyond its edges: what is
// visible stays the same, and no loop walks millions of hidden pixels.
PixelRect ClampAround(long long left, long long top, long long right, long long bottom, int width,
                      int height, int margin) {
  return PixelRect{Clamp(left, -1, width + margin), Clamp(top, -1, height + margin),
                   Clamp(right, -1, width + margin), Clamp(bottom, -1, height + margin)};
}

// An extent (last - first + 1) that cannot overflow.
int Extent(int first, int last) {
  return Clamp(static_cast<long long>(last) - first + 1, INT_MIN, INT_MAX);
}

// A stored frame time is used as it is, up to a second: beyond that the
// animation of one zoom would hold the window for days.
constexpr int kLongestFrameMs = 1000;

std::uint32_t SleepMs(int ms) {
  return ms > 0 ? static_cast<std::uint32_t>(std::min(ms, kLongestFrameMs)) : 0u;
}

}  // namespace

void Fractal::DrawSelectionRect(PixelPoint a, PixelPoint b, bool draw) {
  const long long left = static_cast<long long>(std::min(a.x, b.x)) - 1;
  const long long top = static_cast<long long>(std::min(a.y, b.y)) - 1;
  const long long right = static_cast<long long>(std::max(a.x, b.x)) + 1;
  const long long bottom = static_cast<long long>(std::max(a.y, b.y)) + 1;
  if (!draw) {
    CopyToWindow(ClampAround(left, top, right, bottom, width, height, 0));
    return;
  }
  std::lock_guard<std::mutex> lock(DrawingLock());
  windowSurface.Outline(ClampAround(left, top, right, bottom, width, height, 1), kBlack);
  windowSurface.Outline(ClampAround(left + 2, top + 2, right - 2, bottom - 2, width, height, 1),
                        kBlack);
  windowSurface.Outline(ClampAround(left + 1, top + 1, right - 1, bottom - 1, width, height, 1),
                        kWhite);
}

void Fractal::AnimateZoom(const PixelRect& rect, bool zoomIn, bool prepared) {
  if (!animationPicture.IsValid()) return;
  if (!prepared) {
    std::lock_guard<std::mutex> lock(DrawingLock());
    animationPicture.CopyFrom(picture, 0, 0, width, height, 0, 0);
  }

  const PixelRect full{0, 0, width - 1, height - 1};
  const PixelRect start = zoomIn ? rect : full;
  const PixelRect end = zoomIn ? full : rect;
  Clock& clock = CurrentClock();

  PixelRect source = start;
  if (prepared) {
    source = full;
    const PixelPoint a{start.left, start.top};
    const PixelPoint b{start.right, start.bottom};
    for (int blink = 0; blink < 2; ++blink) {
      if (blink > 0) clock.Sleep(kBlinkMs);
      DrawSelectionRect(a, b, true);
      clock.Sleep(kBlinkMs);
      DrawSelectionRect(a, b, false);
    }
  }
  const int sourceWidth = Extent(source.left, source.right);
  const int sourceHeight = Extent(source.top, source.bottom);

  const double d1 = Distance(end.left, end.top, start.left, start.top) * kStep;
  const double d2 = Distance(end.right, end.bottom, start.right, start.bottom) * kStep;
  const double angle1 = DirectionAngle(start.left, start.top, end.left, end.top);
  const double angle2 = DirectionAngle(start.right, start.bottom, end.right, end.bottom);

  // One frame: the source stretched onto the rectangle p1-p2 and shown.
  const auto drawFrame = [&](PixelPoint p1, PixelPoint p2) {
    std::lock_guard<std::mutex> lock(DrawingLock());
    if (!zoomIn) picture.FillWhite();
    picture.StretchFrom(animationPicture, p1.x, p1.y, Extent(p1.x, p2.x), Extent(p1.y, p2.y),
                        source.left, source.top, sourceWidth, sourceHeight);
    windowSurface.ShowPicture(picture, 0, 0, width, height);
  };

  for (int i = 1; i <= kFrames; ++i) {
    const PixelPoint p1 = PointAlong(start.left, start.top, angle1, static_cast<double>(i) * d1);
    const PixelPoint p2 =
        PointAlong(start.right, start.bottom, angle2, static_cast<double>(i) * d2);
    drawFrame(p1, p2);
    DrawSelectionRect(p1, p2, true);
    clock.Sleep(SleepMs(animZoomSleep));
  }

  // The last frame is drawn at the end rectangle itself, so rounding along the
  // corners' paths cannot show.
  drawFrame(PixelPoint{end.left, end.top}, PixelPoint{end.right, end.bottom});
}
