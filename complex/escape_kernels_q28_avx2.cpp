// The Q28 kernel on four-lane AVX2 vectors. This file alone is built for AVX2;
// it is called only when the processor has it.
#include <immintrin.h>

#include "complex/escape_lanes_q28.h"

namespace {
struct Avx2Q28 {
  static constexpr int kLanes = 4;
  static constexpr int kVectors = 8;
  typedef long long Vec __attribute__((vector_size(32)));
  typedef unsigned long long UVec __attribute__((vector_size(32)));
  // The exact product of the low 32 bits of each lane, read as signed.
  static Vec MulLow32(Vec a, Vec b) {
    return reinterpret_cast<Vec>(
        _mm256_mul_epi32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
  }
  // |z|^2 >= 4 for a sum that is never negative here.
  static Vec AtLeastFour(Vec sum) { return sum > (Vec{} + ((1LL << 30) - 1)); }
  // The lanes whose mask is set, one bit each.
  static unsigned Bits(Vec m) {
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
  }
};
}  // namespace

int EscapeCountsQ28Avx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                        int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCountsQ28<Avx2Q28>(setup, x, y, count, counts, running);
}
