#pragma once
// Double-double numbers: an unevaluated sum hi + lo of two doubles, about 106
// bits. Plain multiplies and adds only (Dekker's split, no fused
// multiply-add), so that every compiler and processor gives the same bits.

struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

// A double-double's rounding in a step of a difference, relative to the terms
// it is computed from, with room (its operations round to about 2^-104).
constexpr double kDoubleDoubleRounding = 0x1p-98;

namespace double_double {

// s + e = a + b exactly, |b| <= |a| or a == 0 not needed.
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// s + e = a + b exactly, for |a| >= |b|.
inline DoubleDouble QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with 26 bits each.
inline DoubleDouble Split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double t = kSplitter * a;
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// p + e = a b exactly (away from overflow).
inline DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = Split(a);
  const DoubleDouble y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline DoubleDouble Add(const DoubleDouble& a, const DoubleDouble& b) {
  DoubleDouble s = TwoSum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return QuickTwoSum(s.hi, s.lo);
}

inline DoubleDouble Subtract(const DoubleDouble& a, const DoubleDouble& b) {
  return Add(a, {-b.hi, -b.lo});
}

inline DoubleDouble Multiply(const DoubleDouble& a, const DoubleDouble& b) {
  DoubleDouble p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

inline DoubleDouble Twice(const DoubleDouble& a) { return {2 * a.hi, 2 * a.lo}; }

}  // namespace double_double
