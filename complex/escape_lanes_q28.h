#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

#include "complex/escape_kernels.h"
#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere
#include "complex/first_steps.h"
#include "complex/lane_engine.h"
#include "complex/lane_ops.h"
#include "complex/pending_points.h"
#include "complex/trap_proof.h"

// The Q28 iteration on the lanes (lane_engine.h): signed 64-bit lanes
// holding raw Q28 values, ci less the bias of the shift (Q28Step).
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
// Fixed-point orbits take long to repeat exactly, so the proofs of the
// double lanes are used too, with a Q28 step's rounding: at the end of the
// first steps for the main cardioid and the disc of period two (SettledLanes),
// and at each save for a lane back near its value of the save before
// (OrbitTrappedQ28).
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage.
namespace {

constexpr std::int64_t kQ28Bias = std::int64_t{1} << 62;
constexpr std::int64_t kQ28BiasShifted = kQ28Bias >> (kQ28FractionBits - 1);
constexpr auto kQ28BiasUnsigned = static_cast<std::uint64_t>(kQ28Bias);

// Calls f(std::integral_constant<int, v>{}) for v = 0 .. N-1: with every index
// a constant, the vectors of z stay in registers.
template <int N, class F>
__attribute__((always_inline)) inline void ForEachVector(F&& f) {
  [&]<int... v>(std::integer_sequence<int, v...>) __attribute__((always_inline)) {
    (f(std::integral_constant<int, v>{}), ...);
  }
  (std::make_integer_sequence<int, N>{});
}

// One step of IterateQ28 on a vector of lanes; returns which lanes' values
// before it escape. ci is kept less the bias of the shift.
template <class Isa>
__attribute__((always_inline)) inline typename Isa::Vec Q28Step(typename Isa::Vec& r,
                                                                typename Isa::Vec& i,
                                                                typename Isa::Vec cr,
                                                                typename Isa::Vec ciLessBias) {
  using Vec = typename Isa::Vec;
  using UVec = typename Isa::UVec;
  const Vec zr2 =
      reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::MulLow32(r, r)) >> kQ28FractionBits);
  const Vec zi2 =
      reinterpret_cast<Vec>(reinterpret_cast<UVec>(Isa::MulLow32(i, i)) >> kQ28FractionBits);
  // Below 2^63 (see above), and unsigned for the logical shift.
  const UVec biased = reinterpret_cast<UVec>(Isa::MulLow32(r, i)) + kQ28BiasUnsigned;
  i = reinterpret_cast<Vec>(biased >> (kQ28FractionBits - 1)) + ciLessBias;
  r = cr - zi2 + zr2;
  return Isa::AtLeastFour(zr2 + zi2);
}

// ToQ28 without its saturation, which values below 4 never reach (and
// nothing inline from elsewhere: this file's code is built for its own set).
constexpr std::int64_t LaneQ28(double value) { return static_cast<std::int64_t>(value * kQ28One); }

template <class Vec>
void SetLane(Vec& v, int l, std::int64_t value) {
  __builtin_memcpy(reinterpret_cast<char*>(&v) + l * sizeof value, &value, sizeof value);
}
template <class Vec>
std::int64_t GetLane(const Vec& v, int l) {
  std::int64_t value;
  __builtin_memcpy(&value, reinterpret_cast<const char*>(&v) + l * sizeof value, sizeof value);
  return value;
}

// SettledQ28 on a vector of lanes: the lanes whose c lies in the main
// cardioid or the disc of period two and whose orbit is proven to stay on
// that cycle. Only the bits of lanes still going mean anything.
template <class Isa>
unsigned SettledLanes(typename Isa::Vec zr, typename Isa::Vec zi, typename Isa::Vec cr,
                      typename Isa::Vec ciLessBias) {
  using Real = typename Isa::Real;
  const Real r = Isa::ToReal(zr);
  const Real i = Isa::ToReal(zi);
  const Real x = Isa::ToReal(cr);
  const Real y = Isa::ToReal(ciLessBias + kQ28BiasShifted);
  const unsigned cardioid = Isa::Bits(InCardioid(x, y));
  const unsigned disc = Isa::Bits(InPeriodTwoDisc(x, y));
  unsigned settled = 0;
  if (cardioid != 0) {
    settled |= cardioid & Isa::Bits(CycleProof<Isa>(r, i, x, y, 1, kQ28StepRounding));
  }
  if (disc != 0) settled |= disc & Isa::Bits(CycleProof<Isa>(r, i, x, y, 2, kQ28StepRounding));
  return settled;
}

// A run's points first take their first kQ28FirstSteps steps in groups of
// kQ28FirstStepsLanes lanes (one vector at least), all in step and none
// refilled: most points of a view escape within them, and each would cost a
// lane a stretch end and a refill. The counts of those that escape are final
// there; the others queue with their value, and lanes take them from it. A lane whose point has
// escaped goes on stepping with the group: its values stay below 2^36, since each multiply reads
// only the low 32 bits, so nothing wraps. A group steps on until its last point escapes, and a
// small one ends sooner than a large one gains by overlapping its multiplications, which at 16
// lanes also spill. Small groups take twice the double lanes' first steps, which a Q28 lane's
// dearer refill repays (docs/performance-log.md).
constexpr int kQ28FirstSteps = 32;
constexpr int kQ28FirstStepsLanes = 4;

// The first steps on the Q28 lanes, a group of kQ28FirstStepsLanes lanes.
template <class Isa>
struct Q28FirstSteps {
  using Value = std::int64_t;
  static constexpr int kLanes = Isa::kLanes;
  static constexpr int kVectors = kQ28FirstStepsLanes > kLanes ? kQ28FirstStepsLanes / kLanes : 1;
  static constexpr int kPoints = kLanes * kVectors;
  static constexpr unsigned kAllLanes = (1u << kLanes) - 1;
  using Vec = typename Isa::Vec;

  const bool julia;
  const std::int64_t r0;
  const std::int64_t i0;
  Vec zr[kVectors], zi[kVectors], cr[kVectors], ciLessBias[kVectors];
  // Per lane: all bits set once its point has escaped; less the steps taken
  // after that (each adds -1), so that stepsTaken + after is the count.
  Vec escaped[kVectors], after[kVectors];
  std::int64_t stepsTaken = 0;
  unsigned settled[kVectors];

  explicit Q28FirstSteps(const EscapeSetup& setup)
      : julia(setup.pointIsStart), r0(LaneQ28(setup.real0)), i0(LaneQ28(setup.imag0)) {}

  __attribute__((always_inline)) void Start(const double* x, const double* y, int first, int end) {
    Vec px[kVectors], py[kVectors];
    for (int v = 0; v < kVectors; ++v) {
      const int at = first + v * kLanes;
      if (end - at >= kLanes) {
        px[v] = Isa::LoadQ28(x + at);
        py[v] = Isa::LoadQ28(y + at);
        continue;
      }
      // A lane without a point holds 0 for z and c, which never escapes.
      for (int l = 0; l < kLanes; ++l) {
        SetLane(px[v], l, at + l < end ? LaneQ28(x[at + l]) : 0);
        SetLane(py[v], l, at + l < end ? LaneQ28(y[at + l]) : 0);
      }
    }
    for (int v = 0; v < kVectors; ++v) {
      zr[v] = julia ? px[v] : Vec{} + r0;
      zi[v] = julia ? py[v] : Vec{} + i0;
      cr[v] = julia ? Vec{} + r0 : px[v];
      ciLessBias[v] = (julia ? Vec{} + i0 : py[v]) - kQ28BiasShifted;
      escaped[v] = Vec{};
      after[v] = Vec{};
      settled[v] = 0;
    }
  }

  __attribute__((always_inline)) void Step(int steps) {
    stepsTaken = 0;
    while (stepsTaken < steps) {
      ++stepsTaken;
      Vec all = escaped[0];
      ForEachVector<kVectors>([&](auto v) {
        const Vec escapesNow = Q28Step<Isa>(zr[v], zi[v], cr[v], ciLessBias[v]);
        after[v] += escaped[v];
        escaped[v] |= escapesNow;
        all &= escaped[v];
      });
      if (Isa::Bits(all) == kAllLanes) break;
    }
  }

  // A point still going in the main cardioid or the disc of period two
  // (most of a picture's interior) is tried for its cycle at once.
  __attribute__((always_inline)) void ProveTrapped() {
    for (int v = 0; v < kVectors; ++v) {
      const unsigned stillGoing = ~Isa::Bits(escaped[v]) & kAllLanes;
      if (stillGoing != 0)
        settled[v] = stillGoing & SettledLanes<Isa>(zr[v], zi[v], cr[v], ciLessBias[v]);
    }
  }

  bool Escaped(int j) const { return GetLane(escaped[j / kLanes], j % kLanes) != 0; }
  bool Trapped(int j) const { return (settled[j / kLanes] >> j % kLanes & 1u) != 0; }
  int Count(int j) const {
    return static_cast<int>(stepsTaken + GetLane(after[j / kLanes], j % kLanes));
  }
  std::int64_t Zr(int j) const { return GetLane(zr[j / kLanes], j % kLanes); }
  std::int64_t Zi(int j) const { return GetLane(zi[j / kLanes], j % kLanes); }
};

// Whether the orbit through z is trapped (OrbitTrappedQ28), and z's next
// value as the lanes form it: a lane still going holds values below 2^31 in
// magnitude, so the products are exact and the shifts floor.
__attribute__((noinline)) inline LaneTrap<std::int64_t> TrapOfQ28(std::int64_t zr, std::int64_t zi,
                                                                  std::int64_t cr,
                                                                  std::int64_t ciLessBias,
                                                                  int longest) {
  const std::int64_t ci = ciLessBias + kQ28BiasShifted;
  if (!OrbitTrappedQ28(zr, zi, cr, ci, longest)) return {false, 0, 0};
  const std::int64_t zr2 = zr * zr >> kQ28FractionBits;
  const std::int64_t zi2 = zi * zi >> kQ28FractionBits;
  return {true, cr - zi2 + zr2, (zr * zi >> (kQ28FractionBits - 1)) + ci};
}

// The Q28 arithmetic for the lanes (the members lane_engine.h lists). ci is
// kept less the bias of the shift (Q28Step).
template <class IsaT>
struct Q28Arith {
  using Isa = IsaT;
  template <class Other>
  using On = Q28Arith<Other>;
  using Value = std::int64_t;
  using Vec = typename Isa::Vec;
  using Mask = Vec;
  using FirstSteps = Q28FirstSteps<Isa>;
  static constexpr int kFirstSteps = kQ28FirstSteps;
  // An idle lane's z and c are 0, which would repeat once saved: its saved
  // value is kept, out of any live lane's range, so never reached or near.
  static constexpr std::int64_t kIdleSaved = std::int64_t{1} << 40;

  static std::int64_t Cr(const EscapeSetup& setup, const double* x, int k) {
    return LaneQ28(setup.pointIsStart ? setup.real0 : x[k]);
  }
  static std::int64_t Ci(const EscapeSetup& setup, const double* y, int k) {
    return LaneQ28(setup.pointIsStart ? setup.imag0 : y[k]) - kQ28BiasShifted;
  }
  __attribute__((always_inline)) static void Idle(Mask m, Vec& zr, Vec& zi, Vec& cr, Vec& ci,
                                                  Vec& savedR, Vec& savedI) {
    zr = m ? Vec{} : zr;
    zi = m ? Vec{} : zi;
    cr = m ? Vec{} : cr;
    ci = m ? Vec{} - kQ28BiasShifted : ci;
    savedR = m ? Vec{} + kIdleSaved : savedR;
    savedI = m ? Vec{} + kIdleSaved : savedI;
  }
  // An idle lane is told by its saved value: a mask built from the lanes'
  // points went through memory and stalled every save.
  __attribute__((always_inline)) static void Save(Vec zr, Vec zi, Vec& savedR, Vec& savedI) {
    const Mask idle = savedR == kIdleSaved;
    savedR = idle ? savedR : zr;
    savedI = idle ? savedI : zi;
  }
  __attribute__((always_inline)) static Mask Step(Vec& zr, Vec& zi, Vec cr, Vec ci) {
    return Q28Step<Isa>(zr, zi, cr, ci);
  }
  // Lane by lane: the squares of values far apart would not fit. A lane at
  // its saved value exactly has just taken its point.
  static unsigned Near(Vec zr, Vec zi, Vec savedR, Vec savedI) {
    constexpr std::int64_t kNear = LaneQ28(kTrapNear);
    unsigned near = 0;
    for (int l = 0; l < Isa::kLanes; ++l) {
      const std::int64_t dr = zr[l] - savedR[l];
      const std::int64_t di = zi[l] - savedI[l];
      if (dr == 0 && di == 0) continue;
      if (dr >= kNear || dr <= -kNear || di >= kNear || di <= -kNear) continue;
      if (dr * dr + di * di < kNear * kNear) near |= 1u << l;
    }
    return near;
  }
  static LaneTrap<std::int64_t> TrapOf(std::int64_t zr, std::int64_t zi, std::int64_t cr,
                                       std::int64_t ci, int longest) {
    return TrapOfQ28(zr, zi, cr, ci, longest);
  }
};

// The kernel for this instruction set: a run the lanes cannot compute
// exactly goes to the scalar kernel.
template <class Isa>
int EscapeCountsQ28Lanes(const EscapeSetup& setup, const double* x, const double* y, int count,
                         int* counts, const std::atomic<bool>* running) {
  if (!Q28FitsLanes(setup, x, y, count)) {
    return EscapeCountsScalar(setup, x, y, count, counts, running);
  }
  return LaneEscapeCounts<Q28Arith<Isa>>(setup, x, y, count, counts, running);
}

}  // namespace
