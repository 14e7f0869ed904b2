#include "complex/escape_kernels.h"

#include <cmath>
#include <cstdint>

#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"

namespace {

EscapeKernel DetectFastest() {
  return __builtin_cpu_supports("avx2") ? EscapeKernel::kAvx2 : EscapeKernel::kSse2;
}

// Chosen once; a test may force another.
std::atomic<EscapeKernel>& CurrentKernel() {
  static std::atomic<EscapeKernel> kernel{DetectFastest()};
  return kernel;
}

// OrbitTrapped's bounds. One step z * z + c with |z| < 2 and both parts of
// c within 4 rounds by less than 24 units in the last place of 1 (3e-15);
// the bound taken is far above that, so that it also covers the rounding of
// the test's own arithmetic.
constexpr double kStepRounding = 1e-12;
constexpr double kLargestC = 4.0;
// Below 2, so that no value on the way is taken for an escape.
constexpr double kTrapReach = 1.99;
// The test's own magnitudes, rounded, are raised by this much.
constexpr double kRoundUp = 1.0 + 1e-9;

double Distance(double dr, double di) { return std::sqrt(dr * dr + di * di); }

// Whether every value within some radius r >= nearest of p_0 is back within r
// after `period` steps, none of them reaching |z| = 2 on the way, given the
// magnitudes of p's orbit p_0 ... p_period, gain (the product of the 2|p_j|,
// j < period) and back (the distance from p_period to p_0). The distance
// from p's orbit grows by at most 2|p_j| + (the distance so far) at each
// step, plus the rounding of both orbits.
bool ComesBackInside(const double* magnitude, int period, double gain, double back,
                     double nearest) {
  const double smallest = (back + 2.0 * period * kStepRounding) / (1.0 - gain);
  // The smallest radius that the linear bound allows, with room for the
  // quadratic terms; a larger one only adds to them.
  double tried = 0.0;
  for (const double widen : {2.0, 8.0}) {
    const double radius = widen * smallest > nearest ? widen * smallest : nearest;
    // Held up to z's distance, both widths may give the same radius.
    if (radius == tried) break;
    tried = radius;
    double reach = radius;  // bounds |w_j - p_j| for every w within radius of p
    bool inside = magnitude[0] + reach <= kTrapReach;
    for (int j = 0; j < period && inside; ++j) {
      reach = reach * (2.0 * magnitude[j] + reach) * kRoundUp + 2.0 * kStepRounding;
      inside = magnitude[j + 1] + reach <= kTrapReach;
    }
    if (inside && reach + back <= radius) return true;
  }
  return false;
}

// Whether the disc around (pr, pi) that also holds z comes back inside
// itself after `period` steps. Any centre gives a sound answer; a good one
// (near the cycle) makes the disc small enough to pass.
bool DiscTrapped(double pr, double pi, double zr, double zi, double cr, double ci, int period) {
  double magnitude[kTrapPeriods + 1];
  double gain = 1.0;
  const double startR = pr;
  const double startI = pi;
  magnitude[0] = Distance(pr, pi) * kRoundUp;
  for (int j = 1; j <= period; ++j) {
    gain *= 2.0 * magnitude[j - 1] * kRoundUp;
    const double next = pr * pr - pi * pi + cr;
    pi = (pi * pr) * 2.0 + ci;
    pr = next;
    magnitude[j] = Distance(pr, pi) * kRoundUp;
  }
  if (!(gain < 1.0)) return false;
  const double back = Distance(pr - startR, pi - startI) * kRoundUp;
  // z's distance from the centre, with room for the rounding of forming it.
  const double nearest = Distance(zr - startR, zi - startI) * kRoundUp + kStepRounding;
  return ComesBackInside(magnitude, period, gain, back, nearest);
}

}  // namespace

bool OrbitTrapped(double zr, double zi, double cr, double ci, int longest) {
  // NaN fails every comparison.
  if (!(std::fabs(cr) <= kLargestC && std::fabs(ci) <= kLargestC)) return false;
  if (!(zr * zr + zi * zi < kTrapReach * kTrapReach)) return false;
  // The orbit of p = z; the first step that comes back near p where a cycle
  // that long could attract (the product of the 2|p_j| below 1) is tried.
  // Squares first, cheaply: most orbits looked at are not trapped.
  double pr = zr;
  double pi = zi;
  double gain2 = 1.0;
  // The derivative of p_k by z: the cycle's multiplier, once p has settled.
  double dr = 1.0;
  double di = 0.0;
  const int periods = longest < kTrapPeriods ? longest : kTrapPeriods;
  for (int k = 1; k <= periods; ++k) {
    gain2 *= 4.0 * (pr * pr + pi * pi);
    const double derivative = 2.0 * (dr * pr - di * pi);
    di = 2.0 * (dr * pi + di * pr);
    dr = derivative;
    const double next = pr * pr - pi * pi + cr;
    pi = (pi * pr) * 2.0 + ci;
    pr = next;
    const double backR = pr - zr;
    const double backI = pi - zi;
    if (!(gain2 < 1.0) || !(backR * backR + backI * backI < kTrapNear * kTrapNear)) continue;
    // One Newton step towards the cycle, z + (p_k - z) / (1 - derivative):
    // an orbit still spiralling in is far from z's own disc's reach.
    const double ar = 1.0 - dr;
    const double ai = -di;
    const double inverse = 1.0 / (ar * ar + ai * ai);
    const double centreR = zr + (backR * ar + backI * ai) * inverse;
    const double centreI = zi + (backI * ar - backR * ai) * inverse;
    // Only the first period that comes back is tried: its multiples seldom
    // pass where it failed, and a try costs about as much as a few steps.
    return DiscTrapped(centreR, centreI, zr, zi, cr, ci, k);
  }
  return false;
}

bool EscapeKernelAvailable(EscapeKernel kernel) {
  return kernel != EscapeKernel::kAvx2 || __builtin_cpu_supports("avx2");
}

EscapeKernel FastestEscapeKernel() { return DetectFastest(); }

void SetEscapeKernelForTesting(EscapeKernel kernel) {
  CurrentKernel().store(kernel, std::memory_order_relaxed);
}

void ResetEscapeKernelForTesting() { SetEscapeKernelForTesting(DetectFastest()); }

int EscapeCounts(const EscapeSetup& setup, const double* x, const double* y, int count, int* counts,
                 const std::atomic<bool>* running) {
  const EscapeKernel kernel = CurrentKernel().load(std::memory_order_relaxed);
  // A lone point gains nothing from the lanes, nor do points that stop after
  // a few steps: filling and emptying the lanes then costs more than the
  // steps (BM_EscapeKernel: even below these limits, faster above).
  constexpr int kFewestDoubleLaneIterations = 16;
  constexpr int kFewestQ28LaneIterations = 24;
  const int fewest =
      setup.integerAlgorithm ? kFewestQ28LaneIterations : kFewestDoubleLaneIterations;
  if (kernel == EscapeKernel::kScalar || count < 2 || setup.maxIterations < fewest) {
    return EscapeCountsScalar(setup, x, y, count, counts, running);
  }
  if (setup.integerAlgorithm) {
    if (kernel == EscapeKernel::kAvx2) {
      return EscapeCountsQ28Avx2(setup, x, y, count, counts, running);
    }
    // The Q28 lanes want SSE4.1, which some SSE2 processors lack.
    if (__builtin_cpu_supports("sse4.1")) {
      return EscapeCountsQ28Sse41(setup, x, y, count, counts, running);
    }
    return EscapeCountsScalar(setup, x, y, count, counts, running);
  }
  if (kernel == EscapeKernel::kAvx2) return EscapeCountsAvx2(setup, x, y, count, counts, running);
  return EscapeCountsSse2(setup, x, y, count, counts, running);
}

int EscapeCountsScalar(const EscapeSetup& setup, const double* x, const double* y, int count,
                       int* counts, const std::atomic<bool>* running) {
  const int max = setup.maxIterations;
  if (setup.integerAlgorithm) {
    const std::int64_t r0 = ToQ28(setup.real0);
    const std::int64_t i0 = ToQ28(setup.imag0);
    for (int k = 0; k < count; ++k) {
      if (k > 0 && StopRequested(running)) return k;
      const std::int64_t px = ToQ28(x[k]);
      const std::int64_t py = ToQ28(y[k]);
      const int n = setup.pointIsStart ? IterateQ28(px, py, r0, i0, max, running)
                                       : IterateQ28(r0, i0, px, py, max, running);
      if (n == kStopped) return k;
      counts[k] = n;
    }
    return count;
  }
  for (int k = 0; k < count; ++k) {
    if (k > 0 && StopRequested(running)) return k;
    const int n = setup.pointIsStart
                      ? IterateDouble(x[k], y[k], setup.real0, setup.imag0, max, running)
                      : IterateDouble(setup.real0, setup.imag0, x[k], y[k], max, running);
    if (n == kStopped) return k;
    counts[k] = n;
  }
  return count;
}
