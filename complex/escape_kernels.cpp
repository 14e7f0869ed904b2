/*
 * Chooses at run time how a run of points is iterated, and holds the scalar loop that the other
 * paths fall back on. EscapeCounts reads one process-wide kernel choice, keeps small or short runs
 * on the scalar loop and hands the rest to a vector kernel; a Q28 run whose values do not fit the
 * lanes still ends in EscapeCountsScalar. The trap proofs for double orbits are built here too,
 * and the lane code calls them.
 */
#include "complex/escape_kernels.h"

#include <cstdint>

#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"
#include "complex/trap_proof.h"

namespace {

EscapeKernel DetectFastest() {
  return __builtin_cpu_supports("avx2") ? EscapeKernel::kAvx2 : EscapeKernel::kSse2;
}

// Chosen once; a test may force another.
std::atomic<EscapeKernel>& CurrentKernel() {
  // Relaxed order is enough for this atomic: no other data is published through it.
  static std::atomic<EscapeKernel> kernel{DetectFastest()};
  return kernel;
}

}  // namespace

bool OrbitTrapped(double zr, double zi, double cr, double ci, int longest) {
  return OrbitProof(zr, zi, cr, ci, longest, kStepRounding);
}

bool CycleTrapped(double zr, double zi, double cr, double ci, int period) {
  // False means only "not proven", so an unsupported period claims nothing about the orbit.
  if (period < 1 || period > kTrapPeriods) return false;
  return CycleProof<ScalarProof>(zr, zi, cr, ci, period);
}

bool EscapeKernelAvailable(EscapeKernel kernel) {
  // kSse2 passes even without SSE4.1, because EscapeCounts tests for that itself before a Q28 run.
  return kernel != EscapeKernel::kAvx2 || __builtin_cpu_supports("avx2");
}

void SetEscapeKernelForTesting(EscapeKernel kernel) {
  CurrentKernel().store(kernel, std::memory_order_relaxed);
}

void ResetEscapeKernelForTesting() { SetEscapeKernelForTesting(DetectFastest()); }

int EscapeCounts(const EscapeSetup& setup, const double* x, const double* y, int count, int* counts,
                 const std::atomic<bool>* running) {
  // Loaded once, so a kernel forced meanwhile cannot change the choice halfway through this call.
  const EscapeKernel kernel = CurrentKernel().load(std::memory_order_relaxed);
  // A lone point gains nothing from the lanes, nor do points that stop after
  // a few steps: filling and emptying the lanes then costs more than the
  // steps (the limits are measured, docs/performance-log.md).
  constexpr int kFewestDoubleLaneIterations = 16;
  constexpr int kFewestQ28LaneIterations = 24;
  const int fewest =
      setup.integerAlgorithm ? kFewestQ28LaneIterations : kFewestDoubleLaneIterations;
  // With a limit of 20, a double run goes to the lanes (20 >= 16) but a Q28 run stays scalar (20 <
  // 24).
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
      // Points that escape early may never reach the flag test inside the iteration, hence this
      // one between points; the caller answers for the first.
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
    // kStopped is not a count: a stop during point 3 returns 3, with counts[0] to counts[2] filled
    // and counts[3] untouched.
    if (n == kStopped) return k;
    counts[k] = n;
  }
  return count;
}
