// The Q28 kernel on four-lane AVX2 vectors. This file alone is built for AVX2;
// it is called only when the processor has it.
#include <immintrin.h>

#include "complex/escape_lanes_q28.h"
#include "complex/lane_ops.h"

namespace {
struct Avx2Q28 : LaneOps<32> {
  static constexpr int kLanes = 4;
  static constexpr int kVectors = 4;
  typedef long long Vec __attribute__((vector_size(32)));
  typedef unsigned long long UVec __attribute__((vector_size(32)));
  // The exact product of the low 32 bits of each lane, read as signed.
  static Vec MulLow32(Vec a, Vec b) {
    return reinterpret_cast<Vec>(
        _mm256_mul_epi32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
  }
  // |z|^2 >= 4 for a sum that is never negative here.
  static Vec AtLeastFour(Vec sum) { return sum > (Vec{} + (kQ28EscapeNorm - 1)); }
  // The lanes' start values: raw Q28 of four doubles below 4 in magnitude,
  // whose scaled values fit the 32-bit conversion (truncating, as ToQ28).
  static Vec LoadQ28(const double* p) {
    const __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(p), _mm256_set1_pd(kQ28One));
    return reinterpret_cast<Vec>(_mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(scaled)));
  }
  // For the proofs: the lanes' values as doubles, exact for raw values that
  // fit in 32 bits (a point still going holds no other).
  static Real ToReal(Vec v) {
    const __m256i low = _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(v),
                                                    _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return reinterpret_cast<Real>(_mm256_cvtepi32_pd(_mm256_castsi256_si128(low))) / kQ28One;
  }
};
}  // namespace

int EscapeCountsQ28Avx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                        int* counts, const std::atomic<bool>* running) {
  return EscapeCountsQ28Lanes<Avx2Q28>(setup, x, y, count, counts, running);
}
