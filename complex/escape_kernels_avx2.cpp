// The double kernel on four-lane AVX vectors. This file alone is built for
// AVX2 (and without FMA: a fused multiply-add would change the counts); it is
// called only when the processor has AVX2.
#include <immintrin.h>

#include "complex/escape_lanes.h"

namespace {
struct Avx2 {
  static constexpr int kLanes = 4;
  static constexpr int kVectors = 3;
  typedef double Vec __attribute__((vector_size(32)));
  static Vec Sqrt(Vec v) {
    return reinterpret_cast<Vec>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v)));
  }
  // The lanes whose mask is set, one bit each.
  template <typename Mask>
  static unsigned Bits(Mask m) {
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
  }
};
}  // namespace

int EscapeCountsAvx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCounts<Avx2>(setup, x, y, count, counts, running);
}
