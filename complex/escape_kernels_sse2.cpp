// The double kernel on two-lane SSE2 vectors, which every x86-64 processor has.
#include "complex/escape_lanes.h"
#include "complex/lane_ops.h"

namespace {
struct Sse2 : LaneOps<16> {
  static constexpr int kLanes = 2;
  // Four vectors in flight cover the latency of the multiplications.
  static constexpr int kVectors = 4;
  using Vec = Real;
};
}  // namespace

int EscapeCountsSse2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCounts<Sse2>(setup, x, y, count, counts, running);
}
