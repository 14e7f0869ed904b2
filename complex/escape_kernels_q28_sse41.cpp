// The Q28 kernel on two-lane SSE4.1 vectors. This file alone is built for
// SSE4.1 (its signed 32 x 32 -> 64 multiply and 64-bit compare for equality);
// it is called only when the processor has it.
#include <smmintrin.h>

#include "complex/escape_lanes_q28.h"
#include "complex/lane_ops.h"

namespace {
struct Sse41Q28 : LaneOps<16> {
  static constexpr int kLanes = 2;
  static constexpr int kVectors = 4;
  typedef long long Vec __attribute__((vector_size(16)));
  typedef unsigned long long UVec __attribute__((vector_size(16)));
  // The exact product of the low 32 bits of each lane, read as signed.
  static Vec MulLow32(Vec a, Vec b) {
    return reinterpret_cast<Vec>(
        _mm_mul_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
  }
  // |z|^2 >= 4 for a sum that is never negative here: SSE4.1 has no 64-bit
  // ordered compare, so the bits from 2^30 up are tested instead.
  static Vec AtLeastFour(Vec sum) {
    return reinterpret_cast<Vec>(reinterpret_cast<UVec>(sum) >> kQ28EscapeBit) != Vec{};
  }
  // The lanes' start values: raw Q28 of two doubles below 4 in magnitude,
  // whose scaled values fit the 32-bit conversion (truncating, as ToQ28).
  static Vec LoadQ28(const double* p) {
    const __m128d scaled = _mm_mul_pd(_mm_loadu_pd(p), _mm_set1_pd(kQ28One));
    return reinterpret_cast<Vec>(_mm_cvtepi32_epi64(_mm_cvttpd_epi32(scaled)));
  }
  // For the proofs: the lanes' values as doubles, exact for raw values that
  // fit in 32 bits (a point still going holds no other).
  static Real ToReal(Vec v) {
    const __m128i low = _mm_shuffle_epi32(reinterpret_cast<__m128i>(v), 0x08);
    return reinterpret_cast<Real>(_mm_cvtepi32_pd(low)) / kQ28One;
  }
};
}  // namespace

int EscapeCountsQ28Sse41(const EscapeSetup& setup, const double* x, const double* y, int count,
                         int* counts, const std::atomic<bool>* running) {
  return EscapeCountsQ28Lanes<Sse41Q28>(setup, x, y, count, counts, running);
}
