#pragma once
#include <atomic>

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere

// The double iteration on many points at once: Isa::kVectors vectors of
// Isa::kLanes doubles each, stepped together so that the multiplications of
// one vector overlap those of the others. A lane whose point escapes, repeats
// or reaches the limit takes the next point of the run at once. Every lane
// does exactly what IterateDouble does (the same operations in the same
// order, no fused multiply-add), so the counts are the same.
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage, so that no code built
// for one set is ever linked in place of another's.
namespace {  // NOLINT(cert-dcl59-cpp, google-build-namespaces)

// One lane's value, through memory: indexing the vector itself with a
// variable would take the whole array of vectors out of the registers.
template <class Vec>
double Lane(Vec v, int l) {
  double lanes[sizeof(Vec) / sizeof(double)];
  __builtin_memcpy(lanes, &v, sizeof v);
  return lanes[l];
}

template <class Isa>
int LaneEscapeCounts(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  constexpr int kLanes = Isa::kLanes;
  constexpr int kVectors = Isa::kVectors;
  using Vec = typename Isa::Vec;
  using Mask = decltype(Vec{} < Vec{});
  // An idle lane never finishes: its count stays -infinity, its saved value
  // is NaN, and z stays 0.
  constexpr double kInfinity = __builtin_inf();
  const double kNaN = __builtin_nan("");
  // Brent's schedule of IterateDouble: saved at 1, 3, 7, ... then every 128.
  constexpr double kCap = ExactCycle<double>::kCap;

  // The lanes stay in registers: a finished lane is refilled by blending the
  // next point's values into it.
  Vec zr[kVectors]{}, zi[kVectors]{}, cr[kVectors]{}, ci[kVectors]{};
  Vec iteration[kVectors]{}, savedR[kVectors]{}, savedI[kVectors]{}, nextSave[kVectors]{};
  Mask laneMask[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    for (int j = 0; j < kLanes; ++j) laneMask[l][j] = j == l ? -1 : 0;
  }
  int point[kVectors][kLanes];
  for (int k = 0; k < count; ++k) counts[k] = kStopped;

  int next = 0;
  int active = 0;
  // Inlined everywhere, so that the lanes' arrays stay in registers.
  auto fill = [&](int v, int l) __attribute__((always_inline)) {
    const Mask m = laneMask[l];
    if (next >= count) {
      point[v][l] = -1;
      zr[v] = m ? Vec{} : zr[v];
      zi[v] = m ? Vec{} : zi[v];
      cr[v] = m ? Vec{} : cr[v];
      ci[v] = m ? Vec{} : ci[v];
      iteration[v] = m ? Vec{} - kInfinity : iteration[v];
      savedR[v] = m ? Vec{} + kNaN : savedR[v];
      savedI[v] = m ? Vec{} + kNaN : savedI[v];
      nextSave[v] = m ? Vec{} + kInfinity : nextSave[v];
      return;
    }
    const int k = next++;
    ++active;
    point[v][l] = k;
    const Vec z0r = Vec{} + (setup.pointIsStart ? x[k] : setup.real0);
    const Vec z0i = Vec{} + (setup.pointIsStart ? y[k] : setup.imag0);
    zr[v] = savedR[v] = m ? z0r : zr[v];
    zi[v] = savedI[v] = m ? z0i : zi[v];
    cr[v] = m ? Vec{} + (setup.pointIsStart ? setup.real0 : x[k]) : cr[v];
    ci[v] = m ? Vec{} + (setup.pointIsStart ? setup.imag0 : y[k]) : ci[v];
    iteration[v] = m ? Vec{} : iteration[v];
    nextSave[v] = m ? Vec{} + 1.0 : nextSave[v];
  };
#pragma GCC unroll 4
  for (int v = 0; v < kVectors; ++v) {
#pragma GCC unroll 4
    for (int l = 0; l < kLanes; ++l) fill(v, l);
  }

  const double max = setup.maxIterations;
  const Vec cap = Vec{} + kCap;
  int sinceStopTest = 0;
  while (active > 0) {
    Mask escaped[kVectors], done[kVectors];
    Mask some{};
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      const Vec zr2 = zr[v] * zr[v];
      const Vec zi2 = zi[v] * zi[v];
      const Vec i1 = iteration[v] + 1.0;
      escaped[v] = zr2 + zi2 >= 4.0;
      zi[v] = (zi[v] * zr[v]) * 2.0 + ci[v];
      zr[v] = zr2 - zi2 + cr[v];
      // Numerically equal is enough: the orbit then repeats whatever the
      // signs of its zeros, and a NaN orbit never escapes anyway.
      const Mask repeated = (zr[v] == savedR[v]) & (zi[v] == savedI[v]);
      const Mask save = i1 == nextSave[v];
      savedR[v] = save ? zr[v] : savedR[v];
      savedI[v] = save ? zi[v] : savedI[v];
      nextSave[v] = save ? i1 + Isa::Min(i1 + 1.0, cap) : nextSave[v];
      iteration[v] = i1;
      done[v] = escaped[v] | repeated | (i1 >= max);
      some |= done[v];
    }
    if (Isa::Bits(some) == 0) {
      if (++sinceStopTest == kStopTestInterval) {
        sinceStopTest = 0;
        if (running != nullptr && !running->load(std::memory_order_relaxed)) break;
      }
      continue;
    }
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      for (unsigned lanes = Isa::Bits(done[v]); lanes != 0; lanes &= lanes - 1) {
        const int l = __builtin_ctz(lanes);
        // Escaped: the count so far; repeated or at the limit: the limit.
        counts[point[v][l]] = (Isa::Bits(escaped[v]) >> l & 1u) != 0
                                  ? static_cast<int>(Lane(iteration[v], l))
                                  : setup.maxIterations;
        --active;
        fill(v, l);
      }
    }
  }
  int computed = 0;
  while (computed < count && counts[computed] != kStopped) ++computed;
  return computed;
}

}  // namespace
