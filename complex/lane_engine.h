#pragma once
#include <atomic>
#include <cstdint>

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere
#include "complex/first_steps.h"
#include "complex/lane_run.h"
#include "complex/pending_points.h"
#include "complex/trap_proof.h"

// The lanes of every arithmetic: Isa::kVectors vectors of Isa::kLanes values
// each, stepped together so that the multiplications of one vector overlap
// those of the others. A lane whose point escapes, repeats or reaches the
// limit takes the next point still going after its first steps at once.
// The whole state stays in vectors; a finished lane is refilled by blending
// the next point's values into it.
//
// The lanes share one step counter. A lane's count is the step it finished
// at less the step it started at, so the steps themselves carry no counter:
// they run in stretches (lane_run.h) that test only for an escape or a
// repeat. The cycle test saves every lane's value together every
// kSaveInterval steps, not on the reference's schedule: a value that comes
// back exactly means the point never escapes, whenever it is caught, so the
// count (the limit) is the same. At each save, a lane back near its value of
// the save before is tried for a trapped orbit; a lane proven trapped is
// given its own next value as the saved one, so that the next step ends it
// as a repeat, at the limit. Once no point is left to take and the lanes
// still going fit in fewer vectors, they go on in fewer (OneFewer), so that
// the last slow points of a run do not pay for idle vectors.
//
// Arith says what the values are and how one step goes, with static members
// (always-inline where a step takes them; the rarer ones may be out of line):
//   Isa, On<OtherIsa>           its instruction set, the same on another
//   Value, Vec, Mask            a lane's value, a vector of them, its test
//   FirstSteps, kFirstSteps     its first-steps group (first_steps.h)
//   Cr, Ci(setup, x or y, k)    point k's c as the lanes hold it
//   Idle(m, zr, zi, cr, ci, savedR, savedI)   lanes m hold what never ends
//   Save(zr, zi, savedR, savedI)   the cycle test's save, which keeps an idle
//                               lane from repeating
//   Step(zr, zi, cr, ci)        one step; which lanes escape (the values before)
//   Near(zr, zi, savedR, savedI)   the lanes back near their saved value
//   TrapOf(zr, zi, cr, ci, longest)   the proof, and the next value
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage, so that no code built
// for one set is ever linked in place of another's.
namespace {

// Cycles up to this long are caught. Shorter than the reference's cap: the
// interior orbits of common views settle on short cycles, and a shorter
// wait catches them sooner; longer cycles run to the limit. A multiple of
// every cycle of up to four steps, of six and of eight, so that a lane
// settled on one of them is back near its saved value at a save
// (measured in docs/performance-log.md).
constexpr std::int64_t kSaveInterval = 48;

// Points taken from the lanes to go on in fewer vectors, with the steps each
// has taken.
template <class Value>
struct ResumedPoints : PendingPoints<Value> {
  int stepsDone[kPendingCapacity];
};

// Whether the orbit through z is trapped, and z's next value formed as the
// lanes form it.
template <class Value>
struct LaneTrap {
  bool trapped;
  Value nextR;
  Value nextI;
};

// The same instruction set with one vector fewer in flight.
template <class Isa>
struct OneFewer : Isa {
  static constexpr int kVectors = Isa::kVectors - 1;
};

template <class Arith, bool kResumes>
void RunLanes(const EscapeSetup& setup, const double* x, const double* y, int next, int count,
              int* counts, const std::atomic<bool>* running,
              ResumedPoints<typename Arith::Value>* resumed, std::int64_t stopTestIn);

// The lanes over one run. Every member is inlined into RunLanes, so that
// the arrays stay in registers.
template <class Arith, bool kResumes>
struct LaneEngine {
  using Isa = typename Arith::Isa;
  using Value = typename Arith::Value;
  using Vec = typename Arith::Vec;
  using Mask = typename Arith::Mask;
  using Pending = PendingPoints<Value>;
  using Resumed = ResumedPoints<Value>;
  static constexpr int kLanes = Isa::kLanes;
  static constexpr int kVectors = Isa::kVectors;
  // An idle lane starts so late that its limit never ends a stretch.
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
  Resumed* resumed;
  Pending& pending;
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
    // A resuming engine's points are all pending: it never takes first steps,
    // and must not emit a copy of them for every vector count of its tail.
    if constexpr (!kResumes) {
      if (pending.Empty() && next < count) {
        next = TakeFirstSteps<typename Arith::FirstSteps>(setup, x, y, next, count, firstSteps,
                                                          counts, pending);
      }
    }
    if (pending.Empty()) {
      point[v][l] = -1;
      start[v][l] = kIdle;
      Arith::Idle(m, zr[v], zi[v], cr[v], ci[v], savedR[v], savedI[v]);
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
    cr[v] = m ? Vec{} + Arith::Cr(setup, x, k) : cr[v];
    ci[v] = m ? Vec{} + Arith::Ci(setup, y, k) : ci[v];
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
      Resumed last;
      for (int v = 0; v < kVectors; ++v) {
        for (int l = 0; l < kLanes; ++l) {
          if (point[v][l] < 0) continue;
          last.point[last.count] = point[v][l];
          last.zr[last.count] = zr[v][l];
          last.zi[last.count] = zi[v][l];
          last.stepsDone[last.count++] = static_cast<int>(step - start[v][l]);
        }
      }
      using Fewer = typename Arith::template On<OneFewer<Isa>>;
      RunLanes<Fewer, true>(setup, x, y, count, count, counts, running, &last, nextStopTest - step);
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
        escaped[v] = Arith::Step(zr[v], zi[v], cr[v], ci[v]);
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
      const unsigned near = budget.Open() ? Arith::Near(zr[v], zi[v], savedR[v], savedI[v]) : 0u;
      Arith::Save(zr[v], zi[v], savedR[v], savedI[v]);
      for (unsigned lanes = near; lanes != 0; lanes &= lanes - 1) {
        const int l = __builtin_ctz(lanes);
        const int longest = LongestTried(start[v][l] + max - step);
        if (longest == 0 || step < nextLook[v][l]) continue;
        const LaneTrap<Value> trap = Arith::TrapOf(zr[v][l], zi[v][l], cr[v][l], ci[v][l], longest);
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
template <class Arith, bool kResumes>
void RunLanes(const EscapeSetup& setup, const double* x, const double* y, int next, int count,
              int* counts, const std::atomic<bool>* running,
              ResumedPoints<typename Arith::Value>* resumed, std::int64_t stopTestIn) {
  using Lanes = LaneEngine<Arith, kResumes>;
  constexpr int kLanes = Lanes::kLanes;
  constexpr int kVectors = Lanes::kVectors;
  using Vec = typename Lanes::Vec;
  using Mask = typename Lanes::Mask;
  const std::int64_t max = setup.maxIterations;
  // The stretches need a limit ahead of them (the caller sees to it; said
  // here, the compiler builds a faster loop).
  if (max < 1) return;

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
  const int firstSteps = max < Arith::kFirstSteps ? static_cast<int>(max) : Arith::kFirstSteps;
  // The points resumed wait where they are: none is added to them.
  typename Lanes::Pending fromFirstSteps;
  typename Lanes::Pending& pending = kResumes ? *resumed : fromFirstSteps;
  Lanes lanes{setup,      x,          y,        next,         count, counts,   max,
              firstSteps, resumed,    pending,  zr,           zi,    cr,       ci,
              savedR,     savedI,     laneMask, point,        start, nextLook, step,
              active,     firstStart, nextSave, nextStopTest, budget};
  RunStretches(lanes, running);
}

// A whole run on the lanes of Arith.
template <class Arith>
int LaneEscapeCounts(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  // No step at all: the stretches need a limit ahead of them.
  if (setup.maxIterations < 1) return EscapeCountsScalar(setup, x, y, count, counts, running);
  MarkStopped(counts, count);
  RunLanes<Arith, false>(setup, x, y, 0, count, counts, running, nullptr, kStopTestInterval);
  return CountedPrefix(counts, count);
}

}  // namespace
