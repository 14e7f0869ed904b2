/*
 * Feeds the shared escape-time kernels with pixels as start values and one fixed c, either point
 * by point or as a run.
 */
#include "complex/julia_fractal.h"

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"
#include "engine/fractal_type_id.h"
#include "resources/string_ids.h"

JuliaFractal::JuliaFractal(WindowSurface& window, HostServices& host)
    : ComplexFractal(window, host) {
  typeId = kJuliaId;
  fileTypeId = kJuliaId;
  typeName = LoadTypeName(IDS_TYPE_JULIA, typeNameCapacity);
}

JuliaFractal::~JuliaFractal() { EndCalculationThread(); }

void JuliaFractal::SetDefaultParameters() {
  SetComplexParameters(200, -0.7, 0.3, true);
  reliefAmount = 100;
}

void JuliaFractal::SetDefaultView() {
  StopCalculation();
  PushZoomHistory();
  view.SetCorners(-2.0, -2.6, 2.2, 2.6);
  StartCalculation();
}

// No stop flag is passed, so kStopped never comes back; the start value x = 2, y = 0 already has
// |z|^2 = 4 and counts 1.
int JuliaFractal::IteratePoint(double x, double y) {
  if (integerAlgorithm) {
    return IterateQ28(ToQ28(x), ToQ28(y), ToQ28(real0), ToQ28(imag0), maxIterations);
  }
  return IterateDouble(x, y, real0, imag0, maxIterations);
}

// Unlike IteratePoint, this hands over the running flag.
int JuliaFractal::IterateRun(const double* x, const double* y, int count, int* counts) {
  const EscapeSetup setup{maxIterations, integerAlgorithm, true, real0, imag0};
  return EscapeCounts(setup, x, y, count, counts, &running);
}
