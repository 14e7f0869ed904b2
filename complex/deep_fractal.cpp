/*
 * Draws a deep Mandelbrot or Julia view with the escape-time workers by giving them a plane whose
 * coordinates are pixel numbers. The constructor builds one reference orbit for the picture's
 * size, and points and runs are rounded back to columns and rows to be counted against it. That
 * plane says nothing of the real position, so the centre, half width and parameter are converted
 * to double separately.
 */
#include "complex/deep_fractal.h"

#include <mpfr.h>

#include <cmath>
#include <vector>

#include "complex/deep_mpfr.h"
#include "complex/escape_time.h"
#include "engine/fractal_type_id.h"
#include "resources/string_ids.h"

DeepFractal::DeepFractal(WindowSurface& window, HostServices& host, const DeepView& deep, long bits)
    : ComplexFractal(window, host), deep_(deep), bits_(bits) {
  typeId = deep.julia ? static_cast<int>(kJuliaId) : static_cast<int>(kMandelbrotId);
  fileTypeId = typeId;
  typeName = LoadTypeName(
      deep.julia ? static_cast<int>(IDS_TYPE_JULIA) : static_cast<int>(IDS_TYPE_MANDELBROT),
      typeNameCapacity);
  maxIterations = deep.iterations;
  integerAlgorithm = false;
  reference_ = std::make_unique<DeepReference>(deep, width, height, bits);
  UsePixelGrid();
}

// Ends the thread while reference_ still exists: members are destroyed before the base class's
// destructor runs.
DeepFractal::~DeepFractal() { EndCalculationThread(); }

void DeepFractal::UsePixelGrid() {
  view.SetPixelSize(width, height);
  view.SetCorners(0, 0, width, height);
}

int DeepFractal::IteratePoint(double x, double y) {
  // Rounded, as a cast would turn 2.9999 into column 2. With height 600, y = 598 is row 0 and y =
  // -1 is row 599.
  return reference_->Count(static_cast<int>(std::lround(x)),
                           height - 2 - static_cast<int>(std::lround(y)), &running);
}

int DeepFractal::IterateRun(const double* x, const double* y, int count, int* counts) {
  // The workers run at once: each run names its pixels in its own arrays.
  std::vector<int> columns(static_cast<std::size_t>(count));
  std::vector<int> rows(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < columns.size(); ++k) {
    columns[k] = static_cast<int>(std::lround(x[k]));
    rows[k] = height - 2 - static_cast<int>(std::lround(y[k]));
  }
  return reference_->CountRun(columns.data(), rows.data(), count, counts, &running);
}

DeepFractal::PlaneDoubles DeepPlaneDoubles(const DeepView& deep, long bits) {
  MpPlace place(deep, bits);
  // Halving only lowers the exponent, so the one rounding is in mpfr_get_d.
  mpfr_div_2ui(place.width.v, place.width.v, 1, MPFR_RNDN);
  DeepFractal::PlaneDoubles d{};
  d.centerRe = mpfr_get_d(place.re.v, MPFR_RNDN);
  d.centerIm = mpfr_get_d(place.im.v, MPFR_RNDN);
  d.halfWidth = mpfr_get_d(place.width.v, MPFR_RNDN);
  // Reuses the centre's variables, which must have been read by now.
  place.re.Set(deep.paramRe);
  place.im.Set(deep.paramIm);
  d.paramRe = mpfr_get_d(place.re.v, MPFR_RNDN);
  d.paramIm = mpfr_get_d(place.im.v, MPFR_RNDN);
  return d;
}

DeepFractal::PlaneDoubles DeepFractal::Doubles() const { return DeepPlaneDoubles(deep_, bits_); }

void ShowDeepPlaneView(ComplexFractal& fractal, const DeepView& deep, long bits) {
  const DeepFractal::PlaneDoubles d = DeepPlaneDoubles(deep, bits);
  // The product comes first, in double, so the integer sizes never divide each other: 2 * 600 /
  // 800 is 1.5.
  const double hy = d.halfWidth * fractal.height / fractal.width;
  fractal.view.SetCorners(d.centerRe - d.halfWidth, d.centerIm - hy, d.centerRe + d.halfWidth,
                          d.centerIm + hy);
  fractal.real0 = d.paramRe;
  fractal.imag0 = d.paramIm;
}
