#pragma once
#include <immintrin.h>

#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere

// The instruction sets of the lanes, by vector width: 16 bytes (SSE2 for
// double, SSE4.1 for Q28) or 32 (AVX2). Each file built for a set names its
// width and vectors in flight here; the branch of the other width is never
// instantiated in it, so it needs no instruction the set lacks.
// Internal linkage, as in the lane files.
namespace {

// What every set of one width has: the doubles of the proofs (Real) with
// their square root, and the lanes of a mask.
template <int kBytes>
struct LaneOps {
  static_assert(kBytes == 16 || kBytes == 32);
  static constexpr bool kWide = kBytes == 32;
  static constexpr int kLanes = kBytes / 8;
  typedef double Real __attribute__((vector_size(kBytes)));
  static Real Sqrt(Real v) {
    if constexpr (kWide) {
      return reinterpret_cast<Real>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v)));
    } else {
      return reinterpret_cast<Real>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
    }
  }
  // The lanes whose mask is set, one bit each (of the lanes or of Real).
  template <typename Mask>
  static unsigned Bits(Mask m) {
    if constexpr (kWide) {
      return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
    } else {
      return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(m)));
    }
  }
};

// The double lanes (escape_lanes.h) on one width, kVectorCount vectors in flight.
template <int kBytes, int kVectorCount>
struct DoubleLaneSet : LaneOps<kBytes> {
  static constexpr int kVectors = kVectorCount;
  using Vec = typename LaneOps<kBytes>::Real;
};

// The Q28 lanes (escape_lanes_q28.h) on one width: signed 64-bit lanes.
template <int kBytes, int kVectorCount>
struct Q28LaneSet : LaneOps<kBytes> {
  using Ops = LaneOps<kBytes>;
  using Real = typename Ops::Real;
  static constexpr int kVectors = kVectorCount;
  typedef long long Vec __attribute__((vector_size(kBytes)));
  typedef unsigned long long UVec __attribute__((vector_size(kBytes)));
  // The exact product of the low 32 bits of each lane, read as signed.
  static Vec MulLow32(Vec a, Vec b) {
    if constexpr (Ops::kWide) {
      return reinterpret_cast<Vec>(
          _mm256_mul_epi32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
    } else {
      return reinterpret_cast<Vec>(
          _mm_mul_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
    }
  }
  // |z|^2 >= 4 for a sum that is never negative here. SSE4.1 has no 64-bit
  // ordered compare, so there the bits from kQ28EscapeBit up are tested.
  static Vec AtLeastFour(Vec sum) {
    if constexpr (Ops::kWide) {
      return sum > (Vec{} + (kQ28EscapeNorm - 1));
    } else {
      return reinterpret_cast<Vec>(reinterpret_cast<UVec>(sum) >> kQ28EscapeBit) != Vec{};
    }
  }
  // The lanes' start values: raw Q28 of doubles below 4 in magnitude, whose
  // scaled values fit the 32-bit conversion (truncating, as ToQ28).
  static Vec LoadQ28(const double* p) {
    if constexpr (Ops::kWide) {
      const __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(p), _mm256_set1_pd(kQ28One));
      return reinterpret_cast<Vec>(_mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(scaled)));
    } else {
      const __m128d scaled = _mm_mul_pd(_mm_loadu_pd(p), _mm_set1_pd(kQ28One));
      return reinterpret_cast<Vec>(_mm_cvtepi32_epi64(_mm_cvttpd_epi32(scaled)));
    }
  }
  // For the proofs: the lanes' values as doubles, exact for raw values that
  // fit in 32 bits (a point still going holds no other).
  static Real ToReal(Vec v) {
    if constexpr (Ops::kWide) {
      const __m256i low = _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(v),
                                                      _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
      return reinterpret_cast<Real>(_mm256_cvtepi32_pd(_mm256_castsi256_si128(low))) / kQ28One;
    } else {
      const __m128i low = _mm_shuffle_epi32(reinterpret_cast<__m128i>(v), 0x08);
      return reinterpret_cast<Real>(_mm_cvtepi32_pd(low)) / kQ28One;
    }
  }
};

}  // namespace
