// The double kernel on four-lane AVX vectors. This file alone is built for
// AVX2 (and without FMA: a fused multiply-add would change the counts); it is
// called only when the processor has AVX2.
#include "complex/escape_lanes.h"
#include "complex/lane_ops.h"

namespace {
struct Avx2 : LaneOps<32> {
  static constexpr int kLanes = 4;
  static constexpr int kVectors = 3;
  using Vec = Real;
};
}  // namespace

int EscapeCountsAvx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCounts<Avx2>(setup, x, y, count, counts, running);
}
