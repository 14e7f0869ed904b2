#pragma once
#include <atomic>

// Iteration counts of many points at once: the fast path of the escape-time
// types. The counts are exactly those of IterateDouble and IterateQ28.

// What the points of one call share. Mandelbrot: z starts at (real0, imag0)
// and c is the point; Julia (pointIsStart): z starts at the point and c is
// (real0, imag0).
struct EscapeSpec {
  int maxIterations = 1;
  bool integerAlgorithm = false;
  bool pointIsStart = false;
  double real0 = 0.0;
  double imag0 = 0.0;
};

// Fills counts[k] for the points (x[k], y[k]), k < count. Returns count, or
// fewer once running is clear: then only the points before the returned
// index have their counts. The flag is tested before every point but the
// first (the caller tests before a run when it should) and every
// kStopTestInterval iterations within a point.
int EscapeCounts(const EscapeSpec& spec, const double* x, const double* y, int count, int* counts,
                 const std::atomic<bool>* running);
