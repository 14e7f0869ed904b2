#pragma once
#include "complex/complex_fractal.h"

// z starts at (real0, imag0), c is the pixel's point.
class MandelbrotFractal : public ComplexFractal {
 public:
  MandelbrotFractal(WindowSurface& window, HostServices& host);
  // Ends a calculation still running while this type's IteratePoint exists.
  ~MandelbrotFractal() override;

  void SetDefaultParameters() override;
  void SetDefaultView() override;
  int IteratePoint(double x, double y) override;
  int IterateRun(const double* x, const double* y, int count, int* counts) override;
};
