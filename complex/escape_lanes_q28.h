#pragma once
#include <atomic>
#include <cstdint>
#include <limits>

#include "complex/escape_kernels.h"
#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"  // its constants and ToQ28 only

// The Q28 iteration on many points at once: Isa::kVectors vectors of
// Isa::kLanes signed 64-bit lanes, stepped together so that the
// multiplications of one vector overlap those of the others. A lane whose
// point escapes, repeats or reaches the limit takes the next point at once.
//
// Why the lanes give IterateQ28's values exactly: the caller has checked
// (Q28FitsLanes) that every start value and every c has |raw| < 2^30, so
// the first multiplications see values below 2^30. A z that did not escape
// has zr2 + zi2 <= 2^30 - 1 with zr2 = floor(zr^2 / 2^28), hence
// zr^2 + zi^2 < (2^30 + 1) 2^28 and |zr zi| < (2^30 + 1) 2^27, and
//   next zr = cr - zi2 + zr2 lies within +-(2^31 - 2),
//   next zi = floor(zr zi / 2^27) + ci lies in [-2^31, 2^31 - 1].
// So every value multiplied fits in 32 signed bits, the signed 32 x 32 -> 64
// multiply gives the exact product, nothing wraps, and the squares are at most
// 2^62 and non-negative, which makes a logical shift exact for them. zr zi
// may be negative: adding 2^62 (more than |zr zi|) makes it non-negative, a
// logical shift then floors, and taking 2^35 back off (folded into ci) gives
// the arithmetic shift of IterateQ28. A lane that escaped is refilled before
// its out-of-range values are used again.
//
// The cycle test need not keep IterateQ28's schedule: an exact repeat of z
// means the orbit never escapes, whichever saved value it matched. All lanes
// save together at steps 1, 2, 4, ... 128 of the call and then every 128
// steps, so a cycle of up to 128 steps is still caught; a refilled lane
// compares against its start value until the next save.
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage.
namespace {  // NOLINT(cert-dcl59-cpp, google-build-namespaces)

constexpr int kQ28SaveCap = 128;

template <class Vec>
std::int64_t Q28Lane(Vec v, int l) {
  std::int64_t lanes[sizeof(Vec) / sizeof(std::int64_t)];
  __builtin_memcpy(lanes, &v, sizeof v);
  return lanes[l];
}

template <class Isa>
int LaneEscapeCountsQ28(const EscapeSetup& setup, const double* x, const double* y, int count,
                        int* counts, const std::atomic<bool>* running) {
  if (!Q28FitsLanes(setup, x, y, count)) {
    return EscapeCountsScalar(setup, x, y, count, counts, running);
  }
  constexpr int kLanes = Isa::kLanes;
  constexpr int kVectors = Isa::kVectors;
  using Vec = typename Isa::Vec;
  using UVec = typename Isa::UVec;
  constexpr std::int64_t kBias = std::int64_t{1} << 62;
  constexpr std::int64_t kBiasShifted = kBias >> (kQ28FractionBits - 1);
  // An idle lane never finishes: z and c stay 0, its saved value (kept out
  // of the saves) is never reached and it has no limit.
  constexpr std::int64_t kIdleSaved = 1;
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // The lanes stay in registers: a finished lane is refilled by blending the
  // next point's values into it. ci is kept less the bias of the shift.
  Vec zr[kVectors]{}, zi[kVectors]{}, cr[kVectors]{}, ciLessBias[kVectors]{};
  Vec savedR[kVectors]{}, savedI[kVectors]{}, idle[kVectors]{};
  Vec laneMask[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    for (int j = 0; j < kLanes; ++j) laneMask[l][j] = j == l ? -1 : 0;
  }
  // Each lane's point, and the step at which the lane reaches the limit: the
  // count of a lane is the limit less the steps it still had.
  int point[kVectors][kLanes];
  std::int64_t end[kVectors][kLanes];
  for (int k = 0; k < count; ++k) counts[k] = kStopped;

  const std::int64_t r0 = ToQ28(setup.real0);
  const std::int64_t i0 = ToQ28(setup.imag0);
  const std::int64_t max = setup.maxIterations;
  std::int64_t step = 0;
  // The earliest end of any lane, or earlier: the limit costs no vector work.
  std::int64_t nextEnd = kNever;
  int next = 0;
  int active = 0;
  // Inlined everywhere, so that the lanes' arrays stay in registers.
  auto fill = [&](int v, int l) __attribute__((always_inline)) {
    const Vec m = laneMask[l];
    if (next >= count) {
      point[v][l] = -1;
      end[v][l] = kNever;
      zr[v] = m ? Vec{} : zr[v];
      zi[v] = m ? Vec{} : zi[v];
      cr[v] = m ? Vec{} : cr[v];
      ciLessBias[v] = m ? Vec{} - kBiasShifted : ciLessBias[v];
      savedR[v] = m ? Vec{} + kIdleSaved : savedR[v];
      savedI[v] = m ? Vec{} + kIdleSaved : savedI[v];
      idle[v] = m ? m : idle[v];
      return;
    }
    const int k = next++;
    ++active;
    point[v][l] = k;
    end[v][l] = step + max;
    if (step + max < nextEnd) nextEnd = step + max;
    const std::int64_t px = ToQ28(x[k]);
    const std::int64_t py = ToQ28(y[k]);
    const Vec z0r = Vec{} + (setup.pointIsStart ? px : r0);
    const Vec z0i = Vec{} + (setup.pointIsStart ? py : i0);
    zr[v] = m ? z0r : zr[v];
    zi[v] = m ? z0i : zi[v];
    savedR[v] = m ? z0r : savedR[v];
    savedI[v] = m ? z0i : savedI[v];
    cr[v] = m ? Vec{} + (setup.pointIsStart ? r0 : px) : cr[v];
    ciLessBias[v] = m ? Vec{} + ((setup.pointIsStart ? i0 : py) - kBiasShifted) : ciLessBias[v];
  };
#pragma GCC unroll 4
  for (int v = 0; v < kVectors; ++v) {
#pragma GCC unroll 4
    for (int l = 0; l < kLanes; ++l) fill(v, l);
  }

  std::int64_t nextSave = 1;
  int sinceStopTest = 0;
  while (active > 0) {
    Vec escaped[kVectors], done[kVectors];
    Vec some{};
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      const Vec zr2 = reinterpret_cast<Vec>(
          reinterpret_cast<UVec>(Isa::MulLow32(zr[v], zr[v])) >> kQ28FractionBits);
      const Vec zi2 = reinterpret_cast<Vec>(
          reinterpret_cast<UVec>(Isa::MulLow32(zi[v], zi[v])) >> kQ28FractionBits);
      escaped[v] = Isa::AtLeastFour(zr2 + zi2);
      const Vec product = Isa::MulLow32(zr[v], zi[v]) + kBias;
      zi[v] = reinterpret_cast<Vec>(reinterpret_cast<UVec>(product) >> (kQ28FractionBits - 1)) +
              ciLessBias[v];
      zr[v] = cr[v] - zi2 + zr2;
      done[v] = escaped[v] | ((zr[v] == savedR[v]) & (zi[v] == savedI[v]));
      some |= done[v];
    }
    if (++step == nextSave) {
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) {
        savedR[v] = idle[v] ? savedR[v] : zr[v];
        savedI[v] = idle[v] ? savedI[v] : zi[v];
      }
      nextSave = step + (step < kQ28SaveCap ? step : kQ28SaveCap);
    }
    if (++sinceStopTest == kStopTestInterval) {
      sinceStopTest = 0;
      if (running != nullptr && !running->load(std::memory_order_relaxed)) break;
    }
    const bool atEnd = step == nextEnd;
    if (Isa::Bits(some) == 0 && !atEnd) continue;
    if (atEnd) nextEnd = kNever;  // found again below
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      unsigned finished = Isa::Bits(done[v]);
      if (atEnd) {
        for (int l = 0; l < kLanes; ++l) {
          if (end[v][l] == step) finished |= 1u << l;
        }
      }
      const unsigned escapedLanes = Isa::Bits(escaped[v]);
      for (unsigned lanes = finished; lanes != 0; lanes &= lanes - 1) {
        const int l = __builtin_ctz(lanes);
        // Escaped: the steps taken; repeated or at the limit: the limit.
        counts[point[v][l]] = (escapedLanes >> l & 1u) != 0
                                  ? static_cast<int>(max - (end[v][l] - step))
                                  : setup.maxIterations;
        --active;
        fill(v, l);
      }
      if (atEnd) {
        for (int l = 0; l < kLanes; ++l) {
          if (end[v][l] < nextEnd) nextEnd = end[v][l];
        }
      }
    }
  }
  int computed = 0;
  while (computed < count && counts[computed] != kStopped) ++computed;
  return computed;
}

}  // namespace
