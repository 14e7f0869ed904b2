// The double kernel on two-lane SSE2 vectors, which every x86-64 processor has.
#include <emmintrin.h>

#include "complex/escape_lanes.h"

namespace {
struct Sse2 {
  static constexpr int kLanes = 2;
  // Four vectors in flight cover the latency of the multiplications.
  static constexpr int kVectors = 4;
  typedef double Vec __attribute__((vector_size(16)));
  static Vec Sqrt(Vec v) {
    return reinterpret_cast<Vec>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
  }
  // The lanes whose mask is set, one bit each.
  template <typename Mask>
  static unsigned Bits(Mask m) {
    return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(m)));
  }
};
}  // namespace

int EscapeCountsSse2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCounts<Sse2>(setup, x, y, count, counts, running);
}
