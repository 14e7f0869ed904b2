#pragma once
#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

// The escape-time iteration z <- z^2 + c shared by Mandelbrot and Julia, in
// double precision and in Q28 fixed point (value * 2^28 in a signed 64-bit
// integer, 4.0 = 2^30). Both return the iteration count: 1 when the start
// value already has |z|^2 >= 4, maxIterations when the point never escapes
// or escapes only in the last allowed iteration.

constexpr int kQ28FractionBits = 28;
// The count of a point whose iteration a stop request cut short.
constexpr int kStopped = -1;
// Iterations between two tests of the stop flag inside one point: a few
// microseconds, so that a stop is honoured at once whatever the limit.
constexpr int kStopTestInterval = 4096;
constexpr double kQ28One = 268435456.0;  // 2^28
// A point escapes once |z|^2 >= 4: kEscapeNorm in double, in Q28 the raw
// value 2^kQ28EscapeBit (every kernel tests this one limit).
constexpr double kEscapeNorm = 4.0;
constexpr int kQ28EscapeBit = 30;
constexpr std::int64_t kQ28EscapeNorm = std::int64_t{1} << kQ28EscapeBit;

// Converts to Q28, truncating toward zero. Values whose magnitude is 2^35 or
// more do not fit; they saturate to the largest or smallest 64-bit value, and
// NaN becomes 0, so that the conversion is never undefined behaviour.
inline std::int64_t ToQ28(double value) {
  if (value != value) return 0;
  const double scaled = value * kQ28One;            // exact: a power-of-two scale
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (scaled >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

// Brent's cycle detection on the exact state: when z comes back bit for bit
// to a value it had, every later value repeats too and none of them escaped,
// so the count is maxIterations without running the rest. The saved value is
// replaced after 1, 2, 4, ... steps, the wait capped so that an orbit that
// settles late is still caught soon after: a cycle no longer than the cap is
// found within the cap and one period of settling. Longer cycles may run the
// whole limit, which gives the same count.
template <typename T>
struct ExactCycle {
  T savedR;
  T savedI;
  static constexpr int kCap = 128;
  int steps = 0;
  int power = 1;

  ExactCycle(T zr, T zi) : savedR(zr), savedI(zi) {}
  // True when (zr, zi) is the saved value; otherwise saves it at a power of two.
  bool Repeats(T zr, T zi) {
    if (SameBits(zr, savedR) && SameBits(zi, savedI)) return true;
    if (++steps == power) {
      savedR = zr;
      savedI = zi;
      if (power < kCap) power <<= 1;
      steps = 0;
    }
    return false;
  }
  static bool SameBits(T a, T b) {
    if constexpr (sizeof(T) == 8 && !std::is_integral_v<T>) {
      return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    } else {
      return a == b;
    }
  }
};

// The longest cycle OrbitTrapped looks for, and how near a value must come
// back to be looked at further.
constexpr int kTrapPeriods = 8;
constexpr double kTrapNear = 1e-2;

// True when the double orbit through z provably never escapes: z comes back
// near itself after k <= longest (at most kTrapPeriods) steps, and a disc
// that holds z, centred on a Newton step from z towards the cycle, comes back
// inside itself after k steps with |z| < 2 on the way, rounding of each step
// included. Then the count is maxIterations, as with an exact repeat. Built
// with the scalar kernel, never for a vector instruction set.
bool OrbitTrapped(double zr, double zi, double cr, double ci, int longest = kTrapPeriods);
// The same proof for a cycle of `period` (at most kTrapPeriods) steps known
// to attract z, without waiting for z to come back near itself: c in the
// main cardioid (a fixed point) or in the disc of period two.
bool CycleTrapped(double zr, double zi, double cr, double ci, int period);

// The end of the next stretch of iterations between two stop tests.
inline int StretchEnd(int i, int maxIterations) {
  return maxIterations - i > kStopTestInterval ? i + kStopTestInterval : maxIterations;
}
inline bool StopRequested(const std::atomic<bool>* running) {
  return running != nullptr && !running->load(std::memory_order_relaxed);
}

// running, when given, is tested every kStopTestInterval iterations; once it
// is clear the result is kStopped.
inline int IterateDouble(double zr, double zi, double cr, double ci, int maxIterations,
                         const std::atomic<bool>* running = nullptr) {
  ExactCycle<double> cycle(zr, zi);
  int i = 0;
  while (i < maxIterations) {
    for (const int end = StretchEnd(i, maxIterations); i < end;) {
      const double zr2 = zr * zr;
      const double zi2 = zi * zi;
      ++i;
      // The escape test is on the old value, so the new one is only formed when
      // the loop goes on; the result is the same as forming it first.
      if (zr2 + zi2 >= kEscapeNorm) return i;
      zi = (zi * zr) * 2.0 + ci;
      zr = zr2 - zi2 + cr;
      if (cycle.Repeats(zr, zi)) return maxIterations;
    }
    if (i < maxIterations && StopRequested(running)) return kStopped;
  }
  return i;
}

namespace q28_detail {
// Two's-complement wrap-around made defined: the arithmetic runs on unsigned
// 64-bit values and the conversion back to signed is modular in C++20.
inline std::int64_t Mul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
inline std::int64_t Add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t Sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
}  // namespace q28_detail

// All four inputs already in Q28. >> on int64 is an arithmetic shift in C++20.
inline int IterateQ28(std::int64_t zr, std::int64_t zi, std::int64_t cr, std::int64_t ci,
                      int maxIterations, const std::atomic<bool>* running = nullptr) {
  using q28_detail::Add;
  using q28_detail::Mul;
  using q28_detail::Sub;
  constexpr auto kFour = static_cast<std::uint64_t>(kQ28EscapeNorm);
  ExactCycle<std::int64_t> cycle(zr, zi);
  int i = 0;
  while (i < maxIterations) {
    for (const int end = StretchEnd(i, maxIterations); i < end;) {
      const std::int64_t zr2 = Mul(zr, zr) >> kQ28FractionBits;
      const std::int64_t zi2 = Mul(zi, zi) >> kQ28FractionBits;
      ++i;
      // Read as unsigned, a wrapped (negative) sum escapes too.
      if (static_cast<std::uint64_t>(zr2) + static_cast<std::uint64_t>(zi2) >= kFour) return i;
      zi = Add(Mul(zr, zi) >> (kQ28FractionBits - 1), ci);
      zr = Add(Sub(cr, zi2), zr2);
      if (cycle.Repeats(zr, zi)) return maxIterations;
    }
    if (i < maxIterations && StopRequested(running)) return kStopped;
  }
  return i;
}
