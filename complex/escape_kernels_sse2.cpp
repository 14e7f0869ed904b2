// The double kernel on two-lane SSE2 vectors, which every x86-64 processor
// has; four vectors in flight cover the latency of the multiplications.
#include "complex/escape_lanes.h"

int EscapeCountsSse2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCounts<DoubleArith<DoubleLaneSet<16, 4>>>(setup, x, y, count, counts, running);
}
