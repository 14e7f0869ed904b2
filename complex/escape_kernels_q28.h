#pragma once
#include <atomic>
#include <cstdint>

#include "complex/escape_kernels.h"

// The Q28 kernels on vectors (escape_lanes_q28.h). They are exact only while
// every value multiplied fits in 32 signed bits, which holds when every start
// value and every c of the run has |raw Q28| < 2^30 (|value| < 4): the views
// that matter. Any other run goes to the scalar kernel, whose 64-bit
// wrap-around the lanes do not reproduce.

// Whether the lanes compute this run exactly.
bool Q28FitsLanes(const EscapeSetup& setup, const double* x, const double* y, int count);

// Whether the Q28 orbit through z (raw values) provably never escapes:
// OrbitTrapped's proof with the rounding of a Q28 step.
bool OrbitTrappedQ28(std::int64_t zr, std::int64_t zi, std::int64_t cr, std::int64_t ci,
                     int longest);

// Whether c lies in the main cardioid or the disc of period two and the Q28
// orbit through z is proven to stay on that cycle (CycleTrapped's proof).
bool SettledQ28(std::int64_t zr, std::int64_t zi, std::int64_t cr, std::int64_t ci);

// With EscapeCounts' contract; a run that does not fit is computed by
// EscapeCountsScalar.
int EscapeCountsQ28Sse41(const EscapeSetup& setup, const double* x, const double* y, int count,
                         int* counts, const std::atomic<bool>* running);
int EscapeCountsQ28Avx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                        int* counts, const std::atomic<bool>* running);
