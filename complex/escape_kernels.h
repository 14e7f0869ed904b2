#pragma once
#include <atomic>

// Iteration counts of many points at once: the fast path of the escape-time
// types. The counts are exactly those of IterateDouble and IterateQ28.

// What the points of one call share. Mandelbrot: z starts at (real0, imag0)
// and c is the point; Julia (pointIsStart): z starts at the point and c is
// (real0, imag0).
struct EscapeSetup {
  int maxIterations = 1;
  bool integerAlgorithm = false;
  bool pointIsStart = false;
  double real0 = 0.0;
  double imag0 = 0.0;
};

// Fills counts[k] for the points (x[k], y[k]), k < count. Returns count, or
// fewer once running is clear: then only the points before the returned
// index have their counts. The flag is tested every kStopTestInterval
// iterations (the caller tests before a run when it should).
int EscapeCounts(const EscapeSetup& setup, const double* x, const double* y, int count, int* counts,
                 const std::atomic<bool>* running);

// The ways of computing a run, all giving the same counts: one point at a
// time, or several at once on SSE2 or AVX2 vectors (Q28: on SSE4.1 or AVX2,
// for runs whose values allow it exactly, escape_kernels_q28.h).
enum class EscapeKernel { kScalar, kSse2, kAvx2 };
// Whether this processor can run the kernel.
bool EscapeKernelAvailable(EscapeKernel kernel);
// Tests and benchmarks force a kernel (one this processor runs).
void SetEscapeKernelForTesting(EscapeKernel kernel);
void ResetEscapeKernelForTesting();

// The kernels themselves, with EscapeCounts' contract.
int EscapeCountsScalar(const EscapeSetup& setup, const double* x, const double* y, int count,
                       int* counts, const std::atomic<bool>* running);
int EscapeCountsSse2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running);
int EscapeCountsAvx2(const EscapeSetup& setup, const double* x, const double* y, int count,
                     int* counts, const std::atomic<bool>* running);
