/*
 * Iterates z * z + c for one point or a run of them: type_ decides whether the pixel supplies z's
 * start or c, and real0 and imag0 supply the other.
 */
#include "complex/quadratic_fractal.h"

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"

namespace {
constexpr int kDefaultMaxIterations = 200;
constexpr int kDefaultReliefAmount = 100;
}  // namespace

QuadraticFractal::QuadraticFractal(WindowSurface& window, HostServices& host,
                                   const QuadraticType& type)
    : ComplexFractal(window, host), type_(type) {
  typeId = type.typeId;
  fileTypeId = type.typeId;
  typeName = LoadTypeName(type.nameStringId, typeNameCapacity);
}

// The base destructor would be too late: by then virtual calls from the thread no longer reach
// this class's overrides.
QuadraticFractal::~QuadraticFractal() { EndCalculationThread(); }

void QuadraticFractal::ApplyDefaultParameters() {
  // Starting from the current values keeps those fields that are not set below.
  ComplexParameters p = Parameters();
  p.maxIterations = kDefaultMaxIterations;
  p.real0 = type_.real0;
  p.imag0 = type_.imag0;
  p.integerAlgorithm = 1;
  p.reliefAmount = kDefaultReliefAmount;
  ApplyAllButView(p);
}

bool QuadraticFractal::DefaultCorners(PlaneRect* corners) const {
  *corners = type_.corners;
  return true;
}

int QuadraticFractal::IteratePoint(double x, double y) {
  const bool start = type_.pointIsStart;
  const double zr = start ? x : real0;
  const double zi = start ? y : imag0;
  const double cr = start ? real0 : x;
  const double ci = start ? imag0 : y;
  if (integerAlgorithm) {
    return IterateQ28(ToQ28(zr), ToQ28(zi), ToQ28(cr), ToQ28(ci), maxIterations);
  }
  return IterateDouble(zr, zi, cr, ci, maxIterations);
}

int QuadraticFractal::IterateRun(const double* x, const double* y, int count, int* counts) {
  const EscapeSetup setup{maxIterations, integerAlgorithm, type_.pointIsStart, real0, imag0};
  // running goes along so that a stop can end a long run early.
  return EscapeCounts(setup, x, y, count, counts, &running);
}
