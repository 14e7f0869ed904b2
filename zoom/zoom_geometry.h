#pragma once
#include "engine/geometry.h"

// How the corners of the zoom animation move. Pixel coordinates in, with the
// y axis turned upwards (pixel y negated) for the angles.

double Distance(int x1, int y1, int x2, int y2);
// Angle in radians, 0 to 2 pi, of the direction from (x1, y1) to (x2, y2); 0
// for two equal points.
double DirectionAngle(int x1, int y1, int x2, int y2);
// The pixel `distance` away from (x, y) in direction `angle`, rounded by adding
// 0.5 and truncating toward zero. A coordinate that is not finite or does not
// fit an int keeps the start point's value.
PixelPoint PointAlong(int x, int y, double angle, double distance);
