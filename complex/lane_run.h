#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere

// The life of a run on the lanes, written once for every arithmetic. The
// lanes take their points, then step in stretches that end at the earliest
// of a lane's limit, the next save of the cycle test and the next stop test.
// After each stretch the lanes that finished are counted and refilled; at a
// save every lane's value is saved and the lanes proven trapped end; once
// the points left are few, they finish in the tail, without idle vectors.
//
// Lanes is the lane engine (lane_engine.h), whose always-inline members
// keep its state in registers:
//   step, nextSave, nextStopTest, active   the run's clock, the lanes going
//   FillAll()                     every lane takes a point, or goes idle
//   TailReady(), FinishTail(running)   the last points of the run
//   NextLimit()                   a step no later than a lane's limit
//   Stretch(end)                  steps until end or a step in which a lane
//                                 escapes or repeats; returns which did
//   EndFinished(finished, atLimit)   counts and refills them (at the
//                                 limit, also the lanes that reached it)
//   SaveAndProve()                the save, and the trapped lanes ended
//
// Internal linkage, as in the lane files that include it.
namespace {

// A run's counts start as kStopped; the lanes' result is how many leading
// points have theirs.
inline void MarkStopped(int* counts, int count) {
  for (int k = 0; k < count; ++k) counts[k] = kStopped;
}
inline int CountedPrefix(const int* counts, int count) {
  int computed = 0;
  while (computed < count && counts[computed] != kStopped) ++computed;
  return computed;
}

// Whether running asks the lanes to stop, read in place. The builtin, not
// the atomic's load: that member is not always inlined, and its weak copy
// would be built for this file's instruction set. A standard-layout atomic
// the size of a bool starts with its bool, so the cast reaches the flag.
static_assert(std::is_standard_layout_v<std::atomic<bool>> &&
              sizeof(std::atomic<bool>) == sizeof(bool) && std::atomic<bool>::is_always_lock_free);
inline bool LaneStopAsked(const std::atomic<bool>* running) {
  return running != nullptr &&
         !__atomic_load_n(reinterpret_cast<const bool*>(running), __ATOMIC_RELAXED);
}

// The stretches until every lane is idle or a stop comes.
template <class Lanes>
__attribute__((always_inline)) inline void RunStretches(Lanes& lanes,
                                                        const std::atomic<bool>* running) {
  lanes.FillAll();
  while (lanes.active > 0) {
    if (lanes.TailReady()) {
      lanes.FinishTail(running);
      return;
    }
    const std::int64_t limit = lanes.NextLimit();
    std::int64_t end = lanes.nextSave < limit ? lanes.nextSave : limit;
    end = lanes.nextStopTest < end ? lanes.nextStopTest : end;
    const auto finished = lanes.Stretch(end);
    lanes.EndFinished(finished, lanes.step == limit);
    if (lanes.step == lanes.nextSave) lanes.SaveAndProve();
    if (lanes.step == lanes.nextStopTest) {
      lanes.nextStopTest += kStopTestInterval;
      if (LaneStopAsked(running)) return;
    }
  }
}

}  // namespace
