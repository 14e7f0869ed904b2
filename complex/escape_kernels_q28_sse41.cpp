// The Q28 kernel on two-lane SSE4.1 vectors, four in flight. This file alone
// is built for SSE4.1 (its signed 32 x 32 -> 64 multiply and 64-bit compare
// for equality); it is called only when the processor has it.
#include "complex/escape_lanes_q28.h"

int EscapeCountsQ28Sse41(const EscapeSetup& setup, const double* x, const double* y, int count,
                         int* counts, const std::atomic<bool>* running) {
  return EscapeCountsQ28Lanes<Q28LaneSet<16, 4>>(setup, x, y, count, counts, running);
}
