#pragma once
#include <immintrin.h>

// What the lanes of every instruction set of one vector width share: the
// doubles of the proofs (Real) with their square root, and the lanes of a
// mask. Each file built for a set uses only its own width; the other
// branch is never instantiated, so it needs no instruction it lacks.
// Internal linkage, as in the lane files.
namespace {  // NOLINT(cert-dcl59-cpp, google-build-namespaces)

template <int kBytes>
struct LaneOps {
  static_assert(kBytes == 16 || kBytes == 32);
  typedef double Real __attribute__((vector_size(kBytes)));
  static Real Sqrt(Real v) {
    if constexpr (kBytes == 32) {
      return reinterpret_cast<Real>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v)));
    } else {
      return reinterpret_cast<Real>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
    }
  }
  // The lanes whose mask is set, one bit each (of the lanes or of Real).
  template <typename Mask>
  static unsigned Bits(Mask m) {
    if constexpr (kBytes == 32) {
      return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
    } else {
      return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(m)));
    }
  }
};

}  // namespace
