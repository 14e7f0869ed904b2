#pragma once
#include "complex/complex_fractal.h"

// z starts at the pixel's point, c is (real0, imag0).
class JuliaFractal : public ComplexFractal {
 public:
  JuliaFractal(WindowSurface& window, HostServices& host);
  // Ends a calculation still running while this type's IteratePoint exists.
  ~JuliaFractal() override;

  void SetDefaultParameters() override;
  void SetDefaultView() override;
  int IteratePoint(double x, double y) override;
  int IterateRun(const double* x, const double* y, int count, int* counts) override;
};
