#pragma once
#include "engine/geometry.h"

// A rectangle of the plane tied to the pixel grid, always widened about its
// centre to the grid's aspect ratio. A plain record, copied by value.
//
// Corners that coincide in both x and y are kept: spans and dx, dy are 0 and
// the pixels-per-unit infinite. Every pixel then samples the same point, and
// PlaneToPixel reports "no pixel" for every point, so no caller ever converts
// an infinite or undefined coordinate to an integer.
struct ViewWindow {
  int width = 240;
  int height = 320;
  int lastColumn = 0;
  int lastRow = 0;
  double xmin = -100.0;
  double ymin = -100.0;
  double xmax = 100.0;
  double ymax = 100.0;
  double spanX = 0;
  double spanY = 0;
  double centerX = 0;
  double centerY = 0;
  double dx = 0;
  double dy = 0;
  double pixelsPerUnitX = 0;
  double pixelsPerUnitY = 0;

  void SetPixelSize(int newWidth, int newHeight);
  void SetCorners(double x1, double y1, double x2, double y2);
  void SetCorners(const PlaneRect& corners) {
    SetCorners(corners.xmin, corners.ymin, corners.xmax, corners.ymax);
  }
  PlaneRect Corners() const { return {xmin, ymin, xmax, ymax}; }
  // The corners that CenterOnOrigin sets: the origin in the middle, one unit a pixel.
  PlaneRect OriginCorners() const;
  void ZoomAbout(double cx, double cy, double factor);
  // Widens the sorted rectangle (x1, y1)-(x2, y2) to this view's aspect ratio.
  void FitRect(double& x1, double& y1, double& x2, double& y2) const;
  void FitAspect();
  bool Equals(const ViewWindow& other) const;
  void CenterOnOrigin();

  // Pixel to plane: the sample point of column c and row r.
  double PlaneX(int column) const { return xmin + column * dx; }
  double PlaneY(int row) const { return ymin + static_cast<double>(lastRow - row - 1) * dy; }

  // Plane to pixel, each coordinate truncated toward zero. False ("no pixel")
  // when a coordinate is not finite or does not fit a 32-bit integer.
  bool PlaneToPixel(double x, double y, PixelPoint* pixel) const;
};

// trunc toward zero into a 32-bit integer; false when value is NaN, infinite
// or outside the integer range.
bool TruncateToInt(double value, int* result);
