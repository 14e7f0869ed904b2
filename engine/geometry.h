#pragma once

// Rectangle in pixels. Whether right and bottom are included depends on the
// operation: FillRect excludes them, CopyToWindow and the animation include them.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A rectangle of the plane by its corners.
struct PlaneRect {
  double xmin = 0;
  double ymin = 0;
  double xmax = 0;
  double ymax = 0;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
};
