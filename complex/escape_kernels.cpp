#include "complex/escape_kernels.h"

#include "complex/escape_time.h"

int EscapeCounts(const EscapeSpec& spec, const double* x, const double* y, int count, int* counts,
                 const std::atomic<bool>* running) {
  const int max = spec.maxIterations;
  if (spec.integerAlgorithm) {
    const std::int64_t r0 = ToQ28(spec.real0);
    const std::int64_t i0 = ToQ28(spec.imag0);
    for (int k = 0; k < count; ++k) {
      if (k > 0 && StopRequested(running)) return k;
      const std::int64_t px = ToQ28(x[k]);
      const std::int64_t py = ToQ28(y[k]);
      const int n = spec.pointIsStart ? IterateQ28(px, py, r0, i0, max, running)
                                      : IterateQ28(r0, i0, px, py, max, running);
      if (n == kStopped) return k;
      counts[k] = n;
    }
    return count;
  }
  for (int k = 0; k < count; ++k) {
    if (k > 0 && StopRequested(running)) return k;
    const int n = spec.pointIsStart ? IterateDouble(x[k], y[k], spec.real0, spec.imag0, max, running)
                                    : IterateDouble(spec.real0, spec.imag0, x[k], y[k], max, running);
    if (n == kStopped) return k;
    counts[k] = n;
  }
  return count;
}
