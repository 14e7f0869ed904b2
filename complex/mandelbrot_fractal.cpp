/*
 * Feeds the same kernels with the roles swapped: the pixel is c, and every point starts from one
 * fixed z.
 */
#include "complex/mandelbrot_fractal.h"

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"
#include "engine/fractal_type_id.h"
#include "resources/string_ids.h"

MandelbrotFractal::MandelbrotFractal(WindowSurface& window, HostServices& host)
    : ComplexFractal(window, host) {
  typeId = kMandelbrotId;
  fileTypeId = kMandelbrotId;
  typeName = LoadTypeName(IDS_TYPE_MANDELBROT, typeNameCapacity);
}

MandelbrotFractal::~MandelbrotFractal() { EndCalculationThread(); }

void MandelbrotFractal::SetDefaultParameters() {
  SetComplexParameters(200, 0.0, 0.0, true);
  reliefAmount = 100;
}

// The calculation stops before the corners change, and the history is pushed while view still
// holds the old ones.
void MandelbrotFractal::SetDefaultView() {
  StopCalculation();
  PushZoomHistory();
  view.SetCorners(-2.1, -1.69, 1.0, 1.72);
  StartCalculation();
}

// With the default start of 0, c = 2 counts 2: the first test sees z = 0, the second z = 2.
int MandelbrotFractal::IteratePoint(double x, double y) {
  if (integerAlgorithm) {
    return IterateQ28(ToQ28(real0), ToQ28(imag0), ToQ28(x), ToQ28(y), maxIterations);
  }
  return IterateDouble(real0, imag0, x, y, maxIterations);
}

int MandelbrotFractal::IterateRun(const double* x, const double* y, int count, int* counts) {
  const EscapeSetup setup{maxIterations, integerAlgorithm, false, real0, imag0};
  return EscapeCounts(setup, x, y, count, counts, &running);
}
