#pragma once
#include <cmath>
#include <cstdint>

// The two kinds of a pixel's difference from the reference orbit: plain
// double, and a double mantissa pair with a shared binary exponent for
// differences below what a double holds (value = (re + i im) * 2^e).

struct DoubleDelta {
  double re = 0;
  double im = 0;
  static DoubleDelta From(double r, double i, std::int64_t exponent) {
    return {std::ldexp(r, static_cast<int>(exponent)), std::ldexp(i, static_cast<int>(exponent))};
  }
  double Re() const { return re; }
  double Im() const { return im; }
};

struct ScaledDelta {
  double re = 0;
  double im = 0;
  std::int64_t e = 0;

  static ScaledDelta From(double r, double i, std::int64_t exponent) {
    ScaledDelta d{r, i, exponent};
    d.Normalize();
    return d;
  }
  // The mantissas kept near 1 so that squares and sums never leave a double's range.
  void Normalize() {
    const double big = std::fmax(std::fabs(re), std::fabs(im));
    if (big == 0 || (big > 0x1p-64 && big < 0x1p64)) return;
    int shift = 0;
    std::frexp(big, &shift);
    re = std::ldexp(re, -shift);
    im = std::ldexp(im, -shift);
    e += shift;
  }
  // The value as a double: 0 below a double's range.
  double Re() const { return Scale(re, e); }
  double Im() const { return Scale(im, e); }
  static double Scale(double m, std::int64_t exponent) {
    if (m == 0 || exponent < -2200) return 0;
    if (exponent > 2200) return m * HUGE_VAL;
    return std::ldexp(m, static_cast<int>(exponent));
  }
};

// The step of a difference: 2 Z d + d^2 + dc.
inline DoubleDelta DeltaStep(const DoubleDelta& d, double zr, double zi, const DoubleDelta& dc) {
  const double ar = 2 * zr + d.re;
  const double ai = 2 * zi + d.im;
  return {ar * d.re - ai * d.im + dc.re, ar * d.im + ai * d.re + dc.im};
}

inline ScaledDelta DeltaStep(const ScaledDelta& d, double zr, double zi, const ScaledDelta& dc) {
  // (2Z + d) d in d's units, then dc brought to the same units.
  const double ar = 2 * zr + ScaledDelta::Scale(d.re, d.e);
  const double ai = 2 * zi + ScaledDelta::Scale(d.im, d.e);
  ScaledDelta r{ar * d.re - ai * d.im, ar * d.im + ai * d.re, d.e};
  if (d.re == 0 && d.im == 0) r.e = dc.e;
  const std::int64_t shift = dc.e - r.e;
  r.re += ScaledDelta::Scale(dc.re, shift);
  r.im += ScaledDelta::Scale(dc.im, shift);
  r.Normalize();
  return r;
}

// |w|^2 < |d|^2, where w = (wr, wi) + d: the rebasing test.
inline bool CloserToStart(double wr, double wi, const DoubleDelta& d) {
  const double zr = wr + d.re;
  const double zi = wi + d.im;
  return zr * zr + zi * zi < d.re * d.re + d.im * d.im;
}

inline bool CloserToStart(double wr, double wi, const ScaledDelta& d) {
  if (d.re == 0 && d.im == 0) return false;
  // w in d's units; a w far above d in magnitude never is closer.
  const double ur = ScaledDelta::Scale(wr, -d.e) + d.re;
  const double ui = ScaledDelta::Scale(wi, -d.e) + d.im;
  return ur * ur + ui * ui < d.re * d.re + d.im * d.im;
}

// w + d, the difference from the reference's start when rebasing.
inline DoubleDelta Rebased(double wr, double wi, const DoubleDelta& d) {
  return {wr + d.re, wi + d.im};
}

inline ScaledDelta Rebased(double wr, double wi, const ScaledDelta& d) {
  // A d within a double's range is summed as doubles; a smaller one only
  // rebases when w is as small, so the sum is taken in d's units.
  constexpr std::int64_t kDoubleRange = -900;
  if (d.e > kDoubleRange) return ScaledDelta::From(wr + d.Re(), wi + d.Im(), 0);
  return ScaledDelta::From(ScaledDelta::Scale(wr, -d.e) + d.re, ScaledDelta::Scale(wi, -d.e) + d.im,
                           d.e);
}

// |Z + d|^2 - 4 = margin + 2 Re(conj(Z) d) + |d|^2, margin = |Z|^2 - 4 exactly
// rounded: its sign decides an escape that |Z + d|^2 in double cannot.
inline double EscapeMargin(double margin, double zr, double zi, const DoubleDelta& d) {
  return margin + (2 * (zr * d.re + zi * d.im) + (d.re * d.re + d.im * d.im));
}

// The same in d's units; only its sign matters.
inline double EscapeMargin(double margin, double zr, double zi, const ScaledDelta& d) {
  const double dr = ScaledDelta::Scale(d.re, d.e);
  const double di = ScaledDelta::Scale(d.im, d.e);
  return ScaledDelta::Scale(margin, -d.e) + (2 * (zr * d.re + zi * d.im) + (dr * d.re + di * d.im));
}

// An absolute value in the units EscapeMargin answers in.
inline double InUnitsOf(double value, const DoubleDelta&) { return value; }
inline double InUnitsOf(double value, const ScaledDelta& d) {
  return ScaledDelta::Scale(value, -d.e);
}

// A d + B dc, a bilinear step.
inline DoubleDelta DeltaLinear(const DoubleDelta& d, double ar, double ai, double br, double bi,
                               const DoubleDelta& dc) {
  return {ar * d.re - ai * d.im + (br * dc.re - bi * dc.im),
          ar * d.im + ai * d.re + (br * dc.im + bi * dc.re)};
}

inline ScaledDelta DeltaLinear(const ScaledDelta& d, double ar, double ai, double br, double bi,
                               const ScaledDelta& dc) {
  ScaledDelta r{ar * d.re - ai * d.im, ar * d.im + ai * d.re, d.e};
  if (d.re == 0 && d.im == 0) r.e = dc.e;
  const std::int64_t shift = dc.e - r.e;
  r.re += ScaledDelta::Scale(br * dc.re - bi * dc.im, shift);
  r.im += ScaledDelta::Scale(br * dc.im + bi * dc.re, shift);
  r.Normalize();
  return r;
}

// |re| + |im| of d, 0 below a double's range: what a bilinear step's radius bounds.
inline double DeltaMagnitude(const DoubleDelta& d) { return std::fabs(d.re) + std::fabs(d.im); }
inline double DeltaMagnitude(const ScaledDelta& d) {
  return ScaledDelta::Scale(std::fabs(d.re) + std::fabs(d.im), d.e);
}
