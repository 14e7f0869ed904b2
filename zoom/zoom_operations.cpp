// Zoom to a stylus rectangle, zoom by a factor and back through the history.
#include <utility>

#include "engine/fractal.h"

namespace {

// The plane rectangle (xmin, ymin)-(xmax, ymax) as pixels of `mapping`; false
// when a corner has no pixel (a degenerate view or a far-off point), and the
// zoom then goes on without animation.
bool MapToPixels(const ViewWindow& mapping, double xmin, double ymin, double xmax, double ymax,
                 PixelRect* rect) {
  PixelPoint topLeft;
  PixelPoint bottomRight;
  if (!mapping.PlaneToPixel(xmin, ymax, &topLeft)) return false;
  if (!mapping.PlaneToPixel(xmax, ymin, &bottomRight)) return false;
  *rect = PixelRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return true;
}

bool TruncateAll(double left, double top, double right, double bottom, PixelRect* rect) {
  return TruncateToInt(left, &rect->left) && TruncateToInt(top, &rect->top) &&
         TruncateToInt(right, &rect->right) && TruncateToInt(bottom, &rect->bottom);
}

}  // namespace

void Fractal::ZoomToRect(double x1, double y1, double x2, double y2, bool zoomIn) {
  StopCalculation();
  if (!animZoom) {
    PushZoomHistory();
    view.SetCorners(x1, y1, x2, y2);
    StartCalculation();
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  view.FitRect(x1, y1, x2, y2);
  PixelRect rect;
  if (MapToPixels(view, x1, y1, x2, y2, &rect)) AnimateZoom(rect, zoomIn, false);
  PushZoomHistory();
  view.SetCorners(x1, y1, x2, y2);
  StartCalculation();
}

void Fractal::ZoomByFactor(double factor) {
  if (factor == 1.0) return;
  if (!animZoom) {
    ZoomAtCenter(factor);
    return;
  }
  StopCalculation();
  const double w = static_cast<double>(width);
  const double h = static_cast<double>(height);
  const double k = factor < 1.0 ? factor : 1.0 / factor;
  const double a = (w * k) * 0.5;
  const double b = (h * k) * 0.5;
  PixelRect rect;
  if (TruncateAll((w * 0.5 - a) + 0.5, (h * 0.5 - b) + 0.5, (a + w * 0.5) + 0.5,
                  (b + h * 0.5) + 0.5, &rect)) {
    AnimateZoom(rect, factor > 1.0, false);
  }
  const double cx = view.centerX;
  const double cy = view.centerY;
  PushZoomHistory();
  view.ZoomAbout(cx, cy, factor);
  StartCalculation();
}

void Fractal::ZoomPrevious() {
  if (historyCount == 0) return;
  StopCalculation();
  const ViewWindow old = view;
  PopZoomHistory();
  if (animZoom && !old.Equals(view)) {
    const bool zoomIn = view.xmin >= old.xmin && view.xmax <= old.xmax && view.ymin >= old.ymin &&
                        view.ymax <= old.ymax;
    // Zoom in: the restored window inside the old picture; zoom out: the old
    // window inside the restored picture.
    const ViewWindow& mapping = zoomIn ? old : view;
    const ViewWindow& inner = zoomIn ? view : old;
    PixelRect rect;
    if (MapToPixels(mapping, inner.xmin, inner.ymin, inner.xmax, inner.ymax, &rect)) {
      AnimateZoom(rect, zoomIn, false);
    }
  }
  StartCalculation();
}
