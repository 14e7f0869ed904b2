// The Q28 kernel on four-lane AVX2 vectors, four in flight. This file alone
// is built for AVX2; it is called only when the processor has it.
#include "complex/escape_lanes_q28.h"

int EscapeCountsQ28Avx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                        int* counts, const std::atomic<bool>* running) {
  return EscapeCountsQ28Lanes<Q28LaneSet<32, 4>>(setup, x, y, count, counts, running);
}
