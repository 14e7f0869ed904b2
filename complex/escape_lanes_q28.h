#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

#include "complex/escape_kernels.h"
#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere
#include "complex/first_steps.h"
#include "complex/lane_ops.h"
#include "complex/lane_run.h"
#include "complex/pending_points.h"
#include "complex/trap_proof.h"

// The Q28 iteration on many points at once: Isa::kVectors vectors of
// Isa::kLanes signed 64-bit lanes, stepped together so that the
// multiplications of one vector overlap those of the others. A lane whose
// point escapes, repeats, is proven trapped or reaches the limit takes the
// next point still going after its first steps (first_steps.h) at once.
// The lanes live in memory, refilled lane by lane; z is held in registers
// over the stretch of steps until some lane finishes. The limit, the saves of the
// cycle test and the stop test fall on known steps, so they cost the steps
// nothing. A short run gets one vector, and the last two points of a run
// finish one at a time.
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
// save together every kQ28SaveInterval steps, so a cycle of up to that many
// steps is caught; a refilled lane compares against its start value until
// the next save. Fixed-point orbits take long to repeat exactly, so the proofs of the double
// lanes are used too, with a Q28 step's rounding: at the end of the first
// steps for the main cardioid and the disc of period two (SettledQ28), and at
// each save for a lane back near its value of the save before
// (OrbitTrappedQ28). A trapped lane ends at the limit.
//
// Inline functions of other files are not called here: a copy built for this
// instruction set could be linked in place of the portable one.
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage.
namespace {

// As the double lanes' (escape_lanes.h): a multiple of the short cycles.
constexpr std::int64_t kQ28SaveInterval = 48;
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

template <class Isa, int kVectors>
struct Q28Lanes {
  static constexpr int kLanes = Isa::kLanes;
  static constexpr int kVectorCount = kVectors;
  using Vec = typename Isa::Vec;
  // ci is kept less the bias of the shift. start: the step at which the
  // lane's point began; point: its index in the run, -1 when idle.
  Vec zr[kVectors], zi[kVectors], cr[kVectors], ciLessBias[kVectors], savedR[kVectors],
      savedI[kVectors], start[kVectors], point[kVectors];
  // Of the last step of a stretch, one bit a lane: escaped, and escaped or
  // repeated.
  struct Finished {
    unsigned escaped[kVectors];
    unsigned done[kVectors];
  };

  // Takes up to `steps` steps (at least one), stopping after the first in
  // which a lane escapes or repeats; returns the steps taken.
  std::int64_t Run(std::int64_t steps, Finished& finished) {
    Vec r[kVectors], i[kVectors], esc[kVectors];
    ForEachVector<kVectors>([&](auto v) {
      r[v] = zr[v];
      i[v] = zi[v];
    });
    auto ended = [&](auto v) __attribute__((always_inline))->Vec {
      return esc[v] | ((r[v] == savedR[v]) & (i[v] == savedI[v]));
    };
    std::int64_t taken = 0;
    for (;;) {
      // A repeat is tested on the real part alone here, and on both parts
      // only when that matches, which is rare short of a true repeat.
      Vec some{};
      ForEachVector<kVectors>([&](auto v) {
        esc[v] = Q28Step<Isa>(r[v], i[v], cr[v], ciLessBias[v]);
        some |= esc[v] | (r[v] == savedR[v]);
      });
      ++taken;
      if (taken == steps) break;
      if (Isa::Bits(some) != 0) {
        Vec all{};
        ForEachVector<kVectors>([&](auto v) { all |= ended(v); });
        if (Isa::Bits(all) != 0) break;
      }
    }
    ForEachVector<kVectors>([&](auto v) {
      zr[v] = r[v];
      zi[v] = i[v];
      finished.escaped[v] = Isa::Bits(esc[v]);
      finished.done[v] = Isa::Bits(ended(v));
    });
    return taken;
  }
};

// The last points of a run, once no other is left: one at a time from where
// each lane stands is faster than a vector step for two. Ends at a stop.
constexpr int kScalarTail = 2;
template <class Lanes>
void FinishOneAtATime(Lanes& lanes, const EscapeSetup& setup, std::int64_t step, int* counts,
                      const std::atomic<bool>* running);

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
using PendingQ28 = PendingPoints<std::int64_t>;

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

// The lanes of vector v still going and back near their value of the last
// save that are proven trapped (OrbitTrappedQ28), within the budget of tries
// (trap_proof.h); a lane whose proof failed is looked at again kSavesPerLook
// saves later. The lanes that finished in the stretch are refilled already:
// a lane at its saved value exactly took its point at this step.
template <class Lanes>
unsigned TrapLanes(const Lanes& lanes, int v, std::int64_t step, std::int64_t max,
                   std::int64_t* nextLook, TrapBudget& budget) {
  constexpr std::int64_t kNear = LaneQ28(kTrapNear);
  unsigned trapped = 0;
  for (int l = 0; l < Lanes::kLanes && budget.Open(); ++l) {
    if (GetLane(lanes.point[v], l) < 0) continue;
    const std::int64_t zr = GetLane(lanes.zr[v], l);
    const std::int64_t zi = GetLane(lanes.zi[v], l);
    const std::int64_t dr = zr - GetLane(lanes.savedR[v], l);
    const std::int64_t di = zi - GetLane(lanes.savedI[v], l);
    if (dr == 0 && di == 0) continue;
    // Each part first: the squares of values far apart would not fit.
    if (dr >= kNear || dr <= -kNear || di >= kNear || di <= -kNear) continue;
    if (dr * dr + di * di >= kNear * kNear) continue;
    const int longest = LongestTried(GetLane(lanes.start[v], l) + max - step);
    if (longest == 0 || step < nextLook[l]) continue;
    if (!OrbitTrappedQ28(zr, zi, GetLane(lanes.cr[v], l),
                         GetLane(lanes.ciLessBias[v], l) + kQ28BiasShifted, longest)) {
      budget.Failed();
      nextLook[l] = step + kSavesPerLook * kQ28SaveInterval;
      continue;
    }
    budget.Passed();
    trapped |= 1u << l;
  }
  return trapped;
}

// The Q28 lanes over one run, kVectors vectors of them.
template <class Isa, int kVectors>
struct Q28LaneRun {
  static constexpr int kLanes = Isa::kLanes;
  static constexpr unsigned kAllLanes = (1u << kLanes) - 1;
  using Vec = typename Isa::Vec;
  // An idle lane never finishes: z and c stay 0, its saved value (kept out
  // of the saves) is never reached and it never reaches the limit.
  static constexpr std::int64_t kIdleSaved = 1;
  static constexpr std::int64_t kIdleStart = -(std::int64_t{1} << 62);
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  const EscapeSetup& setup;
  const double* x;
  const double* y;
  const int count;
  int* counts;
  const std::int64_t r0;
  const std::int64_t i0;
  const std::int64_t max;
  const bool julia;
  const int firstSteps;
  Q28Lanes<Isa, kVectors> lanes;
  PendingQ28 pending;
  // The step from which a lane whose proof failed is looked at again.
  std::int64_t nextLook[kVectors][kLanes]{};
  std::int64_t step = 0;
  int next = 0;
  int active = 0;
  // The earliest end of any lane, or earlier: the limit costs no vector work.
  std::int64_t nextEnd;
  std::int64_t nextSave = kQ28SaveInterval;
  std::int64_t nextStopTest = kStopTestInterval;
  TrapBudget budget;

  Q28LaneRun(const EscapeSetup& s, const double* px, const double* py, int n, int* out)
      : setup(s),
        x(px),
        y(py),
        count(n),
        counts(out),
        r0(LaneQ28(s.real0)),
        i0(LaneQ28(s.imag0)),
        max(s.maxIterations),
        julia(s.pointIsStart),
        firstSteps(max < kQ28FirstSteps ? static_cast<int>(max) : kQ28FirstSteps),
        nextEnd(max - firstSteps) {}

  void Idle(int v, int l) {
    SetLane(lanes.zr[v], l, 0);
    SetLane(lanes.zi[v], l, 0);
    SetLane(lanes.cr[v], l, 0);
    SetLane(lanes.ciLessBias[v], l, -kQ28BiasShifted);
    SetLane(lanes.savedR[v], l, kIdleSaved);
    SetLane(lanes.savedI[v], l, kIdleSaved);
    SetLane(lanes.start[v], l, kIdleStart);
    SetLane(lanes.point[v], l, -1);
  }

  // The lanes of vector v set in `finished` take the next pending points;
  // returns how many were left idle, no point being left.
  int Refill(int v, unsigned finished) {
    int idle = 0;
    for (; finished != 0; finished &= finished - 1) {
      const int l = __builtin_ctz(finished);
      if (pending.Empty() && next < count) {
        next = TakeFirstSteps<Q28FirstSteps<Isa>>(setup, x, y, next, count, firstSteps, counts,
                                                  pending);
      }
      if (pending.Empty()) {
        ++idle;
        Idle(v, l);
        continue;
      }
      const int q = pending.taken++;
      const int k = pending.point[q];
      SetLane(lanes.zr[v], l, pending.zr[q]);
      SetLane(lanes.zi[v], l, pending.zi[q]);
      SetLane(lanes.savedR[v], l, pending.zr[q]);
      SetLane(lanes.savedI[v], l, pending.zi[q]);
      SetLane(lanes.cr[v], l, julia ? r0 : LaneQ28(x[k]));
      SetLane(lanes.ciLessBias[v], l, (julia ? i0 : LaneQ28(y[k])) - kQ28BiasShifted);
      // Counted from the first step it took before it came here.
      SetLane(lanes.start[v], l, step - firstSteps);
      SetLane(lanes.point[v], l, k);
      nextLook[v][l] = 0;
    }
    return idle;
  }

  __attribute__((always_inline)) void FillAll() {
    for (int v = 0; v < kVectors; ++v) active += kLanes - Refill(v, kAllLanes);
  }

  // The lanes of vector v set in `ended` finished at this step: escaped
  // (the steps taken) or not (the limit). Counted and refilled.
  void End(int v, unsigned ended, unsigned escaped) {
    for (unsigned f = ended; f != 0; f &= f - 1) {
      const int l = __builtin_ctz(f);
      counts[GetLane(lanes.point[v], l)] = (escaped >> l & 1u) != 0
                                               ? static_cast<int>(step - GetLane(lanes.start[v], l))
                                               : setup.maxIterations;
    }
    active -= Refill(v, ended);
  }

  // Saves every live lane's value; the lanes proven trapped end at the limit.
  void SaveAndProve() {
    budget.Saved();
    for (int v = 0; v < kVectors && budget.Open(); ++v) {
      const unsigned trapped = TrapLanes(lanes, v, step, max, nextLook[v], budget);
      if (trapped != 0) End(v, trapped, 0u);
    }
    for (int v = 0; v < kVectors; ++v) {
      const Vec live = lanes.point[v] >= 0;
      lanes.savedR[v] = live ? lanes.zr[v] : lanes.savedR[v];
      lanes.savedI[v] = live ? lanes.zi[v] : lanes.savedI[v];
    }
    nextSave = step + kQ28SaveInterval;
  }

  using Finished = typename Q28Lanes<Isa, kVectors>::Finished;
  Finished Stretch(std::int64_t end) {
    Finished finished;
    step += lanes.Run(end - step, finished);
    return finished;
  }

  // Counts and refills the lanes that escaped, repeated or (atLimit)
  // reached the limit.
  void EndFinished(const Finished& finished, bool atLimit) {
    for (int v = 0; v < kVectors; ++v) {
      unsigned ended = finished.done[v];
      if (atLimit) ended |= Isa::Bits(Vec{} + step - lanes.start[v] == max);
      if (ended != 0) End(v, ended, finished.escaped[v]);
    }
    if (atLimit) nextEnd = EarliestEnd();
  }

  std::int64_t NextLimit() const { return nextEnd; }

  std::int64_t EarliestEnd() const {
    std::int64_t earliest = kNever;
    for (int v = 0; v < kVectors; ++v) {
      for (int l = 0; l < kLanes; ++l) {
        const std::int64_t end = GetLane(lanes.start[v], l) + max;
        if (GetLane(lanes.point[v], l) >= 0 && end < earliest) earliest = end;
      }
    }
    return earliest;
  }

  bool TailReady() const { return active <= kScalarTail && next >= count && pending.Empty(); }
  void FinishTail(const std::atomic<bool>* running) {
    FinishOneAtATime(lanes, setup, step, counts, running);
  }
};

template <class Isa, int kVectors>
int LaneEscapeCountsQ28(const EscapeSetup& setup, const double* x, const double* y, int count,
                        int* counts, const std::atomic<bool>* running) {
  MarkStopped(counts, count);
  Q28LaneRun<Isa, kVectors> run(setup, x, y, count, counts);
  RunStretches(run, running);
  return CountedPrefix(counts, count);
}

template <class Lanes>
void FinishOneAtATime(Lanes& lanes, const EscapeSetup& setup, std::int64_t step, int* counts,
                      const std::atomic<bool>* running) {
  // In the order of the run, since only the points before a stop count.
  for (;;) {
    int v = -1, l = 0;
    for (int w = 0; w < Lanes::kVectorCount; ++w) {
      for (int m = 0; m < Lanes::kLanes; ++m) {
        const std::int64_t point = GetLane(lanes.point[w], m);
        if (point >= 0 && (v < 0 || point < GetLane(lanes.point[v], l))) {
          v = w;
          l = m;
        }
      }
    }
    if (v < 0) return;
    const auto taken = static_cast<int>(step - GetLane(lanes.start[v], l));
    const int n = ContinueQ28(
        GetLane(lanes.zr[v], l), GetLane(lanes.zi[v], l), GetLane(lanes.cr[v], l),
        GetLane(lanes.ciLessBias[v], l) + kQ28BiasShifted, setup.maxIterations - taken, running);
    if (n == kStopped) return;
    counts[GetLane(lanes.point[v], l)] = taken + n;
    SetLane(lanes.point[v], l, -1);
  }
}

// The kernel for this instruction set: fewer vectors for a short run, whose
// lanes would mostly idle; a run the lanes cannot compute exactly goes to the
// scalar kernel.
template <class Isa>
int EscapeCountsQ28Lanes(const EscapeSetup& setup, const double* x, const double* y, int count,
                         int* counts, const std::atomic<bool>* running) {
  if (!Q28FitsLanes(setup, x, y, count)) {
    return EscapeCountsScalar(setup, x, y, count, counts, running);
  }
  if (count <= 2 * Isa::kLanes) {
    return LaneEscapeCountsQ28<Isa, 1>(setup, x, y, count, counts, running);
  }
  return LaneEscapeCountsQ28<Isa, Isa::kVectors>(setup, x, y, count, counts, running);
}

}  // namespace
