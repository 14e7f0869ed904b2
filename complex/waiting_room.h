#pragma once

// The lanes' first steps hand on the points still going after them, each
// with the value it has reached, to wait here for a lane: doubles for the
// double lanes, raw Q28 values for the Q28 ones.
//
// Internal linkage, as in the lane files that include it.
namespace {  // NOLINT(cert-dcl59-cpp, google-build-namespaces)

constexpr int kWaitingRoom = 64;
template <class Value>
struct WaitingRoom {
  int size = 0;
  int taken = 0;
  int point[kWaitingRoom];
  Value zr[kWaitingRoom];
  Value zi[kWaitingRoom];
};

}  // namespace
