// The double kernel on four-lane AVX vectors, three in flight. This file
// alone is built for AVX2 (and without FMA: a fused multiply-add would change
// the counts); it is called only when the processor has AVX2.
#include "complex/escape_lanes.h"

int EscapeCountsAvx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running) {
  return LaneEscapeCounts<DoubleArith<DoubleLaneSet<32, 3>>>(setup, x, y, count, counts, running);
}
