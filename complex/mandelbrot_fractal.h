#pragma once
#include "complex/quadratic_fractal.h"

// z starts at (real0, imag0), c is the pixel's point.
class MandelbrotFractal : public QuadraticFractal {
 public:
  MandelbrotFractal(WindowSurface& window, HostServices& host);
};
