#pragma once
#include "complex/complex_fractal.h"

// What sets one type of z -> z^2 + c apart from the other.
struct QuadraticType {
  int typeId;
  int nameStringId;
  // Julia: z starts at the pixel's point and c is (real0, imag0);
  // Mandelbrot: z starts at (real0, imag0) and c is the pixel's point.
  bool pointIsStart;
  double real0, imag0;
  PlaneRect corners;  // the default view's
};

class QuadraticFractal : public ComplexFractal {
 public:
  QuadraticFractal(WindowSurface& window, HostServices& host, const QuadraticType& type);
  // Ends a calculation still running while this type's IteratePoint exists.
  ~QuadraticFractal() override;

  int IteratePoint(double x, double y) override;
  int IterateRun(const double* x, const double* y, int count, int* counts) override;

 protected:
  // All but the view and the method.
  void ApplyDefaultParameters() override;
  bool DefaultCorners(PlaneRect* corners) const override;

 private:
  const QuadraticType& type_;
};
