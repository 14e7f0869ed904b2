#pragma once
#include "complex/quadratic_fractal.h"

// z starts at the pixel's point, c is (real0, imag0).
class JuliaFractal : public QuadraticFractal {
 public:
  JuliaFractal(WindowSurface& window, HostServices& host);
};
