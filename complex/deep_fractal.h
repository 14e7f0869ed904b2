#pragma once
#include <memory>

#include "complex/complex_fractal.h"
#include "complex/deep_engine.h"
#include "complex/deep_view.h"

// Mandelbrot or Julia on a deep view: the orders, colours and workers of the
// escape-time family, each pixel's count from one reference orbit. The double
// view is the pixel grid itself (column c at x = c, row r at y = H - 2 - r),
// so that each run's points name their pixels exactly.
class DeepFractal : public ComplexFractal {
 public:
  DeepFractal(WindowSurface& window, HostServices& host, const DeepView& deep, long bits);
  ~DeepFractal() override;

  int IteratePoint(double x, double y) override;
  int IterateRun(const double* x, const double* y, int count, int* counts) override;

  const DeepView& deepView() const { return deep_; }

  // The pixel's count, with z where it escaped; not stopped by StopCalculation.
  int CountPixel(int column, int row, DeepEscape* escape) const {
    return reference_->Count(column, row, nullptr, nullptr, escape);
  }
  // The view in double: the centre, half the width, and the type's constant
  // (Julia) or start (Mandelbrot).
  struct PlaneDoubles {
    double centerRe, centerIm, halfWidth, paramRe, paramIm;
  };
  PlaneDoubles Doubles() const;

 private:
  DeepView deep_;
  long bits_;
  std::unique_ptr<DeepReference> reference_;
  void UsePixelGrid();
};

// The view in double as DeepFractal::Doubles gives it.
DeepFractal::PlaneDoubles DeepPlaneDoubles(const DeepView& deep, long bits);

// A deep view's corners and parameter as a double fractal of its type holds
// them in its parameter text: the same text whichever engine drew the view.
void ShowDeepPlaneView(ComplexFractal& fractal, const DeepView& deep, long bits);
