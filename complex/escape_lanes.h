#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere
#include "complex/first_steps.h"
#include "complex/lane_ops.h"
#include "complex/lane_run.h"
#include "complex/pending_points.h"
#include "complex/trap_proof.h"

// The double iteration on many points at once: Isa::kVectors vectors of
// Isa::kLanes doubles each, stepped together so that the multiplications of
// one vector overlap those of the others. A lane whose point escapes, repeats
// or reaches the limit takes the next point of the run at once (the next one
// still going after its first steps, below). Every lane
// does exactly what IterateDouble does (the same operations in the same
// order, no fused multiply-add), so the counts are the same.
//
// The lanes share one step counter. A lane's count is the step it finished
// at less the step it started at, so the steps themselves carry no counter:
// they run in stretches that end at the earliest of a lane's limit, the next
// save of the cycle test and the next stop test, and test only for an
// escape or a repeat. The cycle test saves every lane's value together every
// kSaveInterval steps, not on IterateDouble's schedule: a value that comes
// back exactly means the point never escapes, whenever it is caught, so the
// count (the limit) is the same. At each save, a lane back near its value of
// the save before is handed to OrbitTrapped; a lane proven trapped is given
// its own next value as the saved one, so that the next step ends it as a
// repeat, at the limit. Once no point is left to take and the lanes still
// going fit in fewer vectors, they go on in fewer (OneFewer), so that the
// last slow points of a run do not pay for idle vectors.
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage, so that no code built
// for one set is ever linked in place of another's.
namespace {

// Most points of a picture escape within a few steps, and for them a lane's
// refill costs more than the steps (docs/performance-log.md). So the points first take their first
// kFirstSteps steps in groups, every lane in step and none refilled; only those still going after
// them enter the lanes, with the steps they have taken.
constexpr int kFirstSteps = 16;
using PendingDoubles = PendingPoints<double>;
// Points taken from the lanes to go on in fewer vectors, with the steps each
// has taken.
struct ResumedPoints : PendingDoubles {
  int stepsDone[kPendingCapacity];
};

// The first steps on the double lanes: one group is all the vectors of the
// instruction set.
template <class Isa>
struct DoubleFirstSteps {
  using Value = double;
  static constexpr int kLanes = Isa::kLanes;
  static constexpr int kVectors = Isa::kVectors;
  static constexpr int kPoints = kLanes * kVectors;
  static constexpr unsigned kAllLanes = (1u << kLanes) - 1;
  using Vec = typename Isa::Vec;
  using Mask = decltype(Vec{} < Vec{});

  const EscapeSetup& setup;
  Vec zr[kVectors], zi[kVectors], cr[kVectors], ci[kVectors];
  // Per lane: all bits set once its point has escaped; the steps before.
  Mask escaped[kVectors], taken[kVectors];
  unsigned trapped[kVectors];

  explicit DoubleFirstSteps(const EscapeSetup& s) : setup(s) {}

  __attribute__((always_inline)) void Start(const double* x, const double* y, int first, int end) {
    const double kNaN = __builtin_nan("");
    Vec px[kVectors], py[kVectors];
    if (end - first >= kPoints) {
      __builtin_memcpy(px, x + first, sizeof px);
      __builtin_memcpy(py, y + first, sizeof py);
    } else {
      for (int v = 0; v < kVectors; ++v) {
        for (int l = 0; l < kLanes; ++l) {
          // A lane without a point holds NaN, which never escapes.
          const int k = first + v * kLanes + l;
          px[v][l] = k < end ? x[k] : kNaN;
          py[v][l] = k < end ? y[k] : kNaN;
        }
      }
    }
    for (int v = 0; v < kVectors; ++v) {
      zr[v] = setup.pointIsStart ? px[v] : Vec{} + setup.real0;
      zi[v] = setup.pointIsStart ? py[v] : Vec{} + setup.imag0;
      cr[v] = setup.pointIsStart ? Vec{} + setup.real0 : px[v];
      ci[v] = setup.pointIsStart ? Vec{} + setup.imag0 : py[v];
      escaped[v] = Mask{};
      taken[v] = Mask{};
      trapped[v] = 0;
    }
  }

  __attribute__((always_inline)) void Step(int steps) {
    for (int s = 0; s < steps; ++s) {
      Mask all = escaped[0];
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) {
        const Vec zr2 = zr[v] * zr[v];
        const Vec zi2 = zi[v] * zi[v];
        const Vec zizr = zi[v] * zr[v];
        taken[v] -= ~escaped[v];  // one more step for a lane still going
        escaped[v] |= zr2 + zi2 >= 4.0;
        all &= escaped[v];
        zi[v] = (zizr + zizr) + ci[v];
        zr[v] = zr2 - zi2 + cr[v];
      }
      if (Isa::Bits(all) == kAllLanes) break;
    }
  }

  // A point still going in the main cardioid or the disc of period two
  // (most of a picture's interior) is tried for its cycle at once, instead
  // of taking a lane until it comes back near itself.
  __attribute__((always_inline)) void ProveTrapped() {
    for (int v = 0; v < kVectors; ++v) {
      const unsigned stillGoing = ~Isa::Bits(escaped[v]) & kAllLanes;
      const unsigned cardioid = stillGoing & Isa::Bits(InCardioid(cr[v], ci[v]));
      const unsigned bulb = stillGoing & Isa::Bits(InPeriodTwoDisc(cr[v], ci[v]));
      if (cardioid != 0) {
        trapped[v] |= cardioid & Isa::Bits(CycleProof<Isa>(zr[v], zi[v], cr[v], ci[v], 1));
      }
      if (bulb != 0) {
        trapped[v] |= bulb & Isa::Bits(CycleProof<Isa>(zr[v], zi[v], cr[v], ci[v], 2));
      }
    }
  }

  bool Escaped(int j) const { return escaped[j / kLanes][j % kLanes] != 0; }
  bool Trapped(int j) const { return (trapped[j / kLanes] >> j % kLanes & 1u) != 0; }
  int Count(int j) const { return static_cast<int>(taken[j / kLanes][j % kLanes]); }
  double Zr(int j) const { return zr[j / kLanes][j % kLanes]; }
  double Zi(int j) const { return zi[j / kLanes][j % kLanes]; }
};

// Whether the orbit through z is trapped, and z's next value formed as the
// lanes form it.
struct Trap {
  bool trapped;
  double nextR;
  double nextI;
};
__attribute__((noinline)) inline Trap TrapOf(double zr, double zi, double cr, double ci,
                                             int longest) {
  if (!OrbitTrapped(zr, zi, cr, ci, longest)) return {false, 0.0, 0.0};
  Step(zr, zi, cr, ci);  // the lanes' operations: zizr + zizr is exactly (zi * zr) * 2.0
  return {true, zr, zi};
}
// The same instruction set with one vector fewer in flight.
template <class Isa>
struct OneFewer : Isa {
  static constexpr int kVectors = Isa::kVectors - 1;
};

// Cycles up to this long are caught. Shorter than IterateDouble's cap: the
// interior orbits of common views settle on short cycles, and a shorter
// wait catches them sooner; longer cycles run to the limit. A multiple of
// every cycle of up to four steps, of six and of eight, so that a lane
// settled on one of them is back near its saved value at a save
// (measured in docs/performance-log.md).
constexpr std::int64_t kSaveInterval = 48;

template <class Isa, bool kResumes>
void RunLanes(const EscapeSetup& setup, const double* x, const double* y, int next, int count,
              int* counts, const std::atomic<bool>* running, ResumedPoints* resumed,
              std::int64_t stopTestIn);

// The double lanes over one run: Isa::kVectors vectors, the whole state in
// vectors, a finished lane refilled by blending the next point's values into
// it. Every member is inlined into RunLanes, so that the arrays stay in
// registers.
template <class Isa, bool kResumes>
struct DoubleLanes {
  static constexpr int kLanes = Isa::kLanes;
  static constexpr int kVectors = Isa::kVectors;
  using Vec = typename Isa::Vec;
  using Mask = decltype(Vec{} < Vec{});
  // An idle lane holds NaN, which never escapes nor equals its saved value,
  // and starts so late that its limit never ends a stretch.
  static constexpr std::int64_t kIdle = std::int64_t{1} << 62;

  // References to RunLanes' own locals, as a lambda's captures would be:
  // each array stays an object of its own, which the compiler keeps in
  // registers; the same state held in this object ran slower
  // (docs/performance-log.md).
  const EscapeSetup& setup;
  const double* x;
  const double* y;
  int& next;
  const int count;
  int* counts;
  const std::int64_t max;
  const int firstSteps;
  ResumedPoints* resumed;
  PendingDoubles& pending;
  Vec (&zr)[kVectors];
  Vec (&zi)[kVectors];
  Vec (&cr)[kVectors];
  Vec (&ci)[kVectors];
  Vec (&savedR)[kVectors];
  Vec (&savedI)[kVectors];
  const Mask (&laneMask)[kLanes];
  int (&point)[kVectors][kLanes];
  std::int64_t (&start)[kVectors][kLanes];
  // The step from which a lane whose proof failed is looked at again.
  std::int64_t (&nextLook)[kVectors][kLanes];
  std::int64_t& step;
  int& active;
  std::int64_t& firstStart;  // the earliest start of a lane
  std::int64_t& nextSave;
  std::int64_t& nextStopTest;
  TrapBudget& budget;

  // Lane l of vector v takes the next pending point, or goes idle.
  __attribute__((always_inline)) void Refill(int v, int l) {
    const Mask m = laneMask[l];
    if (pending.Empty() && next < count) {
      next = TakeFirstSteps<DoubleFirstSteps<Isa>>(setup, x, y, next, count, firstSteps, counts,
                                                   pending);
    }
    if (pending.Empty()) {
      const double kNaN = __builtin_nan("");
      point[v][l] = -1;
      start[v][l] = kIdle;
      zr[v] = m ? Vec{} + kNaN : zr[v];
      zi[v] = m ? Vec{} + kNaN : zi[v];
      savedR[v] = m ? Vec{} + kNaN : savedR[v];
      savedI[v] = m ? Vec{} + kNaN : savedI[v];
      return;
    }
    const int q = pending.taken++;
    const int k = pending.point[q];
    ++active;
    point[v][l] = k;
    nextLook[v][l] = 0;
    // Counted from the first step it took before it came here.
    start[v][l] = step - (kResumes ? resumed->stepsDone[q] : firstSteps);
    const Vec z0r = Vec{} + pending.zr[q];
    const Vec z0i = Vec{} + pending.zi[q];
    zr[v] = m ? z0r : zr[v];
    zi[v] = m ? z0i : zi[v];
    savedR[v] = m ? z0r : savedR[v];
    savedI[v] = m ? z0i : savedI[v];
    cr[v] = m ? Vec{} + (setup.pointIsStart ? setup.real0 : x[k]) : cr[v];
    ci[v] = m ? Vec{} + (setup.pointIsStart ? setup.imag0 : y[k]) : ci[v];
  }

  __attribute__((always_inline)) void FillAll() {
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
#pragma GCC unroll 4
      for (int l = 0; l < kLanes; ++l) Refill(v, l);
    }
    firstStart = EarliestStart();
  }

  __attribute__((always_inline)) std::int64_t EarliestStart() const {
    std::int64_t earliest = kIdle;
    for (int v = 0; v < kVectors; ++v) {
      for (int l = 0; l < kLanes; ++l) earliest = start[v][l] < earliest ? start[v][l] : earliest;
    }
    return earliest;
  }

  // Whether no point is left to take and the lanes still going fit in one
  // vector fewer: an idle vector costs a step as much as a busy one
  // (docs/performance-log.md).
  __attribute__((always_inline)) bool TailReady() const {
    return kVectors > 1 && active <= kLanes * (kVectors - 1) && next >= count && pending.Empty();
  }

  // Hands the lanes still going to one vector fewer, which finish them.
  __attribute__((always_inline)) void FinishTail(const std::atomic<bool>* running) {
    if constexpr (kVectors > 1) {
      ResumedPoints last;
      for (int v = 0; v < kVectors; ++v) {
        for (int l = 0; l < kLanes; ++l) {
          if (point[v][l] < 0) continue;
          last.point[last.count] = point[v][l];
          last.zr[last.count] = zr[v][l];
          last.zi[last.count] = zi[v][l];
          last.stepsDone[last.count++] = static_cast<int>(step - start[v][l]);
        }
      }
      RunLanes<OneFewer<Isa>, true>(setup, x, y, count, count, counts, running, &last,
                                    nextStopTest - step);
    }
  }

  // Which lanes escaped or repeated in the last step of a stretch (only
  // when some did). Local to each stretch, not a member: so it stays in
  // registers.
  struct Finished {
    bool some;
    Mask escaped[kVectors], repeated[kVectors];
  };

  // Steps every lane until `end`, or until a step in which some lane
  // escapes or repeats.
  __attribute__((always_inline)) Finished Stretch(std::int64_t end) {
    Finished finished;
    finished.some = RunStretch(end, finished.escaped, finished.repeated);
    return finished;
  }
  __attribute__((always_inline)) bool RunStretch(std::int64_t end, Mask (&escaped)[kVectors],
                                                 Mask (&repeated)[kVectors]) {
    while (step < end) {
      ++step;
      Mask some{};
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) {
        const Vec zr2 = zr[v] * zr[v];
        const Vec zi2 = zi[v] * zi[v];
        const Vec zizr = zi[v] * zr[v];
        escaped[v] = zr2 + zi2 >= 4.0;
        zi[v] = (zizr + zizr) + ci[v];  // exactly (zi * zr) * 2.0 + ci
        zr[v] = zr2 - zi2 + cr[v];
        // A repeat is tested on the real part alone here, and on both parts
        // only when that matches, which is rare short of a true repeat.
        // Numerically equal is enough: the orbit then repeats whatever the
        // signs of its zeros, and a NaN orbit never escapes anyway.
        some |= escaped[v] | (zr[v] == savedR[v]);
      }
      if (Isa::Bits(some) != 0) {
        Mask all{};
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
          repeated[v] = (zr[v] == savedR[v]) & (zi[v] == savedI[v]);
          all |= escaped[v] | repeated[v];
        }
        if (Isa::Bits(all) != 0) return true;
      }
    }
    return false;
  }

  // Counts and refills the lanes that escaped or repeated; returns whether
  // one of them was among the earliest started.
  __attribute__((always_inline)) bool EndEscapedAndRepeated(const Finished& finished) {
    bool refilledFirst = false;
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      const unsigned escapedLanes = Isa::Bits(finished.escaped[v]);
      for (unsigned lanes = escapedLanes | Isa::Bits(finished.repeated[v]); lanes != 0;
           lanes &= lanes - 1) {
        const int l = __builtin_ctz(lanes);
        // Escaped: the steps so far; repeated: the limit.
        counts[point[v][l]] = (escapedLanes >> l & 1u) != 0 ? static_cast<int>(step - start[v][l])
                                                            : setup.maxIterations;
        refilledFirst |= start[v][l] == firstStart;
        --active;
        Refill(v, l);
      }
    }
    return refilledFirst;
  }

  __attribute__((always_inline)) std::int64_t NextLimit() const { return firstStart + max; }

  __attribute__((always_inline)) void EndFinished(const Finished& finished, bool atLimit) {
    bool refilledFirst = finished.some && EndEscapedAndRepeated(finished);
    if (atLimit) {
      EndAtLimit();
      refilledFirst = true;
    }
    if (refilledFirst) firstStart = EarliestStart();
  }

  // The lanes started first have reached the limit.
  __attribute__((always_inline)) void EndAtLimit() {
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      for (int l = 0; l < kLanes; ++l) {
        if (start[v][l] != firstStart) continue;
        counts[point[v][l]] = setup.maxIterations;
        --active;
        Refill(v, l);
      }
    }
  }

  // Every lane's value is saved. A lane back near its value of the last
  // save is looked at further; one proven trapped gets its own next value to
  // repeat, so the next step ends it at the limit as a repeat does (the
  // steps are not touched for it).
  __attribute__((always_inline)) void SaveAndProve() {
    nextSave += kSaveInterval;
    budget.Saved();
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      const Vec dr = zr[v] - savedR[v];
      const Vec di = zi[v] - savedI[v];
      const unsigned near =
          budget.Open() ? Isa::Bits(dr * dr + di * di < kTrapNear * kTrapNear) : 0u;
      savedR[v] = zr[v];
      savedI[v] = zi[v];
      for (unsigned lanes = near; lanes != 0; lanes &= lanes - 1) {
        const int l = __builtin_ctz(lanes);
        const int longest = LongestTried(start[v][l] + max - step);
        if (longest == 0 || step < nextLook[v][l]) continue;
        const Trap trap = TrapOf(zr[v][l], zi[v][l], cr[v][l], ci[v][l], longest);
        if (!trap.trapped) {
          budget.Failed();
          nextLook[v][l] = step + kSavesPerLook * kSaveInterval;
          continue;
        }
        budget.Passed();
        savedR[v][l] = trap.nextR;
        savedI[v][l] = trap.nextI;
      }
    }
  }
};

// Runs the lanes over points next .. count - 1, after the points of
// `resumed` (each with the steps it has taken), until every one has its
// count or a stop comes; the first stop test comes after stopTestIn steps.
template <class Isa, bool kResumes>
void RunLanes(const EscapeSetup& setup, const double* x, const double* y, int next, int count,
              int* counts, const std::atomic<bool>* running, ResumedPoints* resumed,
              std::int64_t stopTestIn) {
  using Lanes = DoubleLanes<Isa, kResumes>;
  constexpr int kLanes = Lanes::kLanes;
  constexpr int kVectors = Lanes::kVectors;
  using Vec = typename Lanes::Vec;
  using Mask = typename Lanes::Mask;
  const std::int64_t max = setup.maxIterations;
  // The stretches need a limit ahead of them (the caller sees to it; said
  // here, the compiler builds a faster loop).
  if (max < 1) return;

  // The lanes stay in vectors: a finished lane is refilled by blending the
  // next point's values into it.
  Vec zr[kVectors]{}, zi[kVectors]{}, cr[kVectors]{}, ci[kVectors]{};
  Vec savedR[kVectors]{}, savedI[kVectors]{};
  Mask laneMask[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    for (int j = 0; j < kLanes; ++j) laneMask[l][j] = j == l ? -1 : 0;
  }
  int point[kVectors][kLanes];
  std::int64_t start[kVectors][kLanes];
  std::int64_t nextLook[kVectors][kLanes]{};
  std::int64_t step = 0;
  int active = 0;
  std::int64_t firstStart = 0;
  std::int64_t nextSave = kSaveInterval;
  std::int64_t nextStopTest = stopTestIn;
  TrapBudget budget;
  const int firstSteps = max < kFirstSteps ? static_cast<int>(max) : kFirstSteps;
  // The points resumed wait where they are: none is added to them.
  PendingDoubles fromFirstSteps;
  PendingDoubles& pending = kResumes ? *resumed : fromFirstSteps;
  Lanes lanes{setup,      x,          y,        next,         count, counts,   max,
              firstSteps, resumed,    pending,  zr,           zi,    cr,       ci,
              savedR,     savedI,     laneMask, point,        start, nextLook, step,
              active,     firstStart, nextSave, nextStopTest, budget};
  RunStretches(lanes, running);
}

template <class Isa>
int LaneEscapeCounts(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  // No step at all: the stretches need a limit ahead of them.
  if (setup.maxIterations < 1) return EscapeCountsScalar(setup, x, y, count, counts, running);
  MarkStopped(counts, count);
  RunLanes<Isa, false>(setup, x, y, 0, count, counts, running, nullptr, kStopTestInterval);
  return CountedPrefix(counts, count);
}

}  // namespace
