#pragma once
#include "complex/escape_kernels.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere
#include "complex/pending_points.h"

// The first steps of a run's points, written once for every arithmetic: a
// group of points steps together, every lane in step and none refilled,
// until the group's last point escapes or the steps are done. Most points of
// a picture escape within a few steps, and for them a lane's refill would
// cost more than the steps. The counts of those that escape are final here;
// the others queue for a lane with the value they have reached.
//
// Group says how its arithmetic does it, with always-inline members so that
// its vectors stay in registers:
//   Value, kPoints              the queue's value, the points of one group
//   Group(setup)                once a call
//   Start(x, y, first, end)     loads points first .. end - 1 (at most kPoints)
//   Step(steps)                 steps them until all escaped or steps are done
//   ProveTrapped()              tries the points still going for a cycle
//   Escaped(j), Trapped(j), Count(j), Zr(j), Zi(j)   point j of the group
//
// Internal linkage, as in the lane files that include it.
namespace {

// Takes the points from `next` on through their first `steps` steps, a
// group at a time, until some are still going or none are left; the counts
// of those that escaped are final (so are all when steps is the limit).
// Returns the next point not yet taken.
template <class Group>
__attribute__((noinline)) int TakeFirstSteps(const EscapeSetup& setup, const double* x,
                                             const double* y, int next, int count, int steps,
                                             int* counts,
                                             PendingPoints<typename Group::Value>& pending) {
  constexpr int kGroup = Group::kPoints;
  // When the first steps are all of a point's steps, one still going has
  // its count (the limit) here and does not wait for a lane.
  const bool allSteps = steps == setup.maxIterations;
  const int countIfGoing = allSteps ? setup.maxIterations : kStopped;
  const int waitsIfGoing = allSteps ? 0 : 1;
  // Whole groups: a part group leaves lanes idle.
  constexpr int kPass = kPendingCapacity / kGroup * kGroup;
  static_assert(kPass > 0);
  Group group(setup);
  int size = 0;  // local: kept in memory, its updates chained every point
  while (next < count && size == 0) {
    const int end = count - next < kPass ? count : next + kPass;
    for (int first = next; first < end; first += kGroup) {
      group.Start(x, y, first, end);
      group.Step(steps);
      if (waitsIfGoing != 0) group.ProveTrapped();
      const int points = end - first < kGroup ? end - first : kGroup;
      for (int j = 0; j < points; ++j) {
        const int k = first + j;
        // Without branches: which way a point goes is not predictable.
        const bool hasEscaped = group.Escaped(j);
        const bool isTrapped = group.Trapped(j);
        counts[k] = isTrapped ? setup.maxIterations : hasEscaped ? group.Count(j) : countIfGoing;
        pending.point[size] = k;
        pending.zr[size] = group.Zr(j);
        pending.zi[size] = group.Zi(j);
        size += hasEscaped || isTrapped ? 0 : waitsIfGoing;
      }
    }
    next = end;
  }
  pending.count = size;
  pending.taken = 0;
  return next;
}

}  // namespace
