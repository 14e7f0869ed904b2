/*
 * Splits the way between two pixels into a length and an angle and walks along it: PointAlong,
 * given the results of Distance and DirectionAngle, goes from the start towards the end.
 */
#include "zoom/zoom_geometry.h"

#include <cmath>

#include "engine/view_window.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

double Distance(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x1) - static_cast<double>(x2);
  const double dy = (-static_cast<double>(y1)) - (-static_cast<double>(y2));
  return std::sqrt(dy * dy + dx * dx);
}

double DirectionAngle(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x2) - static_cast<double>(x1);
  const double dy = (-static_cast<double>(y2)) - (-static_cast<double>(y1));
  // Vertical directions are settled here, before the division by dx.
  if (dx == 0) {
    if (dy > 0) return kHalfPi;
    if (dy < 0) return kThreeHalfPi;
    return 0;
  }
  // Absolute values give an angle below pi/2, which the signs then place: dx = -3, dy = -3 gives
  // pi/4 + pi.
  const double r = std::atan(std::fabs(dy) / std::fabs(dx));
  if (dx > 0 && dy >= 0) return r;
  if (dx < 0 && dy >= 0) return kPi - r;
  if (dx > 0 && dy < 0) return kTwoPi - r;
  return r + kPi;
}

PixelPoint PointAlong(int x, int y, double angle, double distance) {
  const double px = std::cos(angle) * distance + static_cast<double>(x);
  const double py = std::sin(angle) * distance + (-static_cast<double>(y));
  PixelPoint point{x, y};
  int value = 0;
  if (TruncateToInt(px + 0.5, &value)) point.x = value;
  // Subtracting py turns the y axis down again: py = -7.2 gives 7.7, so pixel 7.
  if (TruncateToInt(0.5 - py, &value)) point.y = value;
  return point;
}
