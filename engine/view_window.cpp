/*
 * Keeps a plane rectangle in the pixel grid's proportions and maps plane points to pixels. Each
 * change of size or corners ends in FitAspect, which widens the rectangle and then derives spans,
 * centre and scales from it, so code that writes a corner directly must call FitAspect before
 * using them.
 */
#include "engine/view_window.h"

#include <cmath>

void ViewWindow::SetPixelSize(int newWidth, int newHeight) {
  width = newWidth;
  height = newHeight;
  lastColumn = newWidth - 1;
  lastRow = newHeight - 1;
  FitAspect();
}

void ViewWindow::SetCorners(double x1, double y1, double x2, double y2) {
  xmin = x1 < x2 ? x1 : x2;
  ymin = y1 < y2 ? y1 : y2;
  xmax = x1 > x2 ? x1 : x2;
  ymax = y1 > y2 ? y1 : y2;
  FitAspect();
}

void ViewWindow::ZoomAbout(double cx, double cy, double factor) {
  // Written as a negation so that NaN is refused too. A factor of 2 halves both spans.
  if (!(factor > 0)) return;
  const double inverse = 1.0 / factor;
  const double halfX = (spanX * inverse) * 0.5;
  const double halfY = (spanY * inverse) * 0.5;
  xmin = cx - halfX;
  ymin = cy - halfY;
  xmax = halfX + cx;
  ymax = halfY + cy;
  FitAspect();
}

void ViewWindow::FitRect(double& x1, double& y1, double& x2, double& y2) const {
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  const double sx = x2 - x1;
  const double sy = y2 - y1;
  const double neededY = sx / aspect;
  // Only the short side grows, half at each end. At 240 x 320 the aspect is 0.75, so a 200 x 200
  // square needs a height of 266.67 and gains 33.33 below and above.
  if (neededY >= sy) {
    const double grow = (neededY - sy) * 0.5;
    y1 = y1 - grow;
    y2 = grow + y2;
  } else {
    const double neededX = sy * aspect;
    const double grow = (neededX - sx) * 0.5;
    x1 = x1 - grow;
    x2 = grow + x2;
  }
}

void ViewWindow::FitAspect() {
  FitRect(xmin, ymin, xmax, ymax);
  spanX = xmax - xmin;
  spanY = ymax - ymin;
  centerX = (xmin + xmax) * 0.5;
  centerY = (ymin + ymax) * 0.5;
  dx = spanX / static_cast<double>(width);
  dy = spanY / static_cast<double>(height);
  pixelsPerUnitX = static_cast<double>(width) / spanX;
  pixelsPerUnitY = static_cast<double>(height) / spanY;
}

bool ViewWindow::Equals(const ViewWindow& other) const {
  return width == other.width && height == other.height && xmin == other.xmin &&
         xmax == other.xmax && ymin == other.ymin && ymax == other.ymax;
}

PlaneRect ViewWindow::OriginCorners() const {
  const int halfWidth = width / 2;
  const int halfHeight = height / 2;
  return {static_cast<double>(-halfWidth), static_cast<double>(-halfHeight),
          static_cast<double>(halfWidth), static_cast<double>(halfHeight)};
}

void ViewWindow::CenterOnOrigin() { SetCorners(OriginCorners()); }

bool ViewWindow::PlaneToPixel(double x, double y, PixelPoint* pixel) const {
  int column = 0;
  int row = 0;
  if (!TruncateToInt((x - xmin) * pixelsPerUnitX, &column)) return false;
  // Rows count downward while y grows upward, so ymin falls on lastRow. The pixel may lie outside
  // the grid.
  if (!TruncateToInt(static_cast<double>(lastRow) - (y - ymin) * pixelsPerUnitY, &row))
    return false;
  pixel->x = column;
  pixel->y = row;
  return true;
}

// The range test must precede the cast, which is undefined for a double that does not fit.
// -2147483648.5 passes and becomes -2147483648.
bool TruncateToInt(double value, int* result) {
  // The open interval keeps every value whose truncation fits 32 bits; NaN fails both tests.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  *result = static_cast<int>(value);
  return true;
}
