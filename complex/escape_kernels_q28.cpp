#include "complex/escape_kernels_q28.h"

#include "complex/escape_time.h"
#include "complex/trap_proof.h"

namespace {
// |ToQ28(value)| < 2^30 exactly when |value| < 4, ToQ28 truncating toward
// zero; NaN fails here and goes to the scalar kernel.
constexpr double kLaneLimit = 4.0;
bool Fits(double value) { return value > -kLaneLimit && value < kLaneLimit; }
}  // namespace

bool Q28FitsLanes(const EscapeSetup& setup, const double* x, const double* y, int count) {
  // A limit below one step would never end a lane.
  if (setup.maxIterations < 1 || !Fits(setup.real0) || !Fits(setup.imag0)) return false;
  // Two points at a time in vectors (the compiler leaves the plain loop
  // scalar, with a branch a value); NaN fails every comparison.
  typedef double Pair __attribute__((vector_size(16)));
  typedef long long PairMask __attribute__((vector_size(16)));
  PairMask inside = PairMask{} - 1;
  int k = 0;
  for (; count - k >= 2; k += 2) {
    Pair px, py;
    __builtin_memcpy(&px, x + k, sizeof px);
    __builtin_memcpy(&py, y + k, sizeof py);
    inside &= (px > -kLaneLimit) & (px < kLaneLimit) & (py > -kLaneLimit) & (py < kLaneLimit);
  }
  bool fits = (inside[0] & inside[1]) != 0;
  for (; k < count; ++k) fits = fits && Fits(x[k]) && Fits(y[k]);
  return fits;
}

namespace {
// Exact for every value within the proofs' reach (|raw| below 2^31).
double Value(std::int64_t raw) { return static_cast<double>(raw) / kQ28One; }
}  // namespace

bool SettledQ28(std::int64_t zr, std::int64_t zi, std::int64_t cr, std::int64_t ci) {
  const double r = Value(cr);
  const double i = Value(ci);
  const int period = InCardioid(r, i) ? 1 : InPeriodTwoDisc(r, i) ? 2 : 0;
  return period != 0 &&
         CycleProof<ScalarProof>(Value(zr), Value(zi), r, i, period, kQ28StepRounding);
}

bool OrbitTrappedQ28(std::int64_t zr, std::int64_t zi, std::int64_t cr, std::int64_t ci,
                     int longest) {
  return OrbitProof(Value(zr), Value(zi), Value(cr), Value(ci), longest, kQ28StepRounding);
}
