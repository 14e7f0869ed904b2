#pragma once

// The queue between the lanes' first steps and the lanes: the points still
// going after their first steps, each with the value it has reached (doubles
// for the double lanes, raw Q28 values for the Q28 ones). Points
// taken .. count - 1 still wait for a lane.
//
// Internal linkage, as in the lane files that include it.
namespace {

constexpr int kPendingCapacity = 64;
template <class Value>
struct PendingPoints {
  int count = 0;
  int taken = 0;
  int point[kPendingCapacity];
  Value zr[kPendingCapacity];
  Value zi[kPendingCapacity];

  bool Empty() const { return taken == count; }
};

}  // namespace
