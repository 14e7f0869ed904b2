#include "complex/deep_series.h"

#include <cmath>

namespace {

namespace dd = double_double;

// Terms u^1 ... u^16: enough that the dropped ones stay below a double's
// rounding until the picture's differences are almost the reference's size.
constexpr std::size_t kTerms = 16;
// The series ends where its bound passes this much of the first term: no
// later than its error would start to show against a double's rounding.
constexpr double kTolerance = 0x1p-50;
// A double's rounding per operation of the evaluation, with room.
constexpr double kDoubleRounding = 0x1p-52;
// Room for the rounding of the bounds themselves.
constexpr double kBoundRoom = 1 + 0x1p-40;
// z may not come nearer 2 than this over the skipped iterations: none of them can escape.
constexpr double kEscapeBound = 2 * (1 - 0x1p-30);

struct Terms {
  DoubleDouble re[kTerms];
  DoubleDouble im[kTerms];
};

double Magnitude(const DoubleDouble& re, const DoubleDouble& im) {
  return (std::fabs(re.hi) + std::fabs(im.hi)) * kBoundRoom;
}

// a b + (sr, si), complex double-double.
void MultiplyAdd(const DoubleDouble& ar, const DoubleDouble& ai, const DoubleDouble& br,
                 const DoubleDouble& bi, DoubleDouble* sr, DoubleDouble* si) {
  *sr = dd::Add(*sr, dd::Subtract(dd::Multiply(ar, br), dd::Multiply(ai, bi)));
  *si = dd::Add(*si, dd::Add(dd::Multiply(ar, bi), dd::Multiply(ai, br)));
}

// d' = 2 Z d + d^2 + R u on the terms: term k of d^2 takes the products of
// the terms below it, so the truncated terms are exact.
Terms StepTerms(const Terms& b, const DoubleDouble& zr, const DoubleDouble& zi, double linear) {
  Terms n{};
  const DoubleDouble tr = dd::Twice(zr);
  const DoubleDouble ti = dd::Twice(zi);
  for (std::size_t k = 0; k < kTerms; ++k) {
    DoubleDouble sr{};
    DoubleDouble si{};
    // u^(a+1) u^(c+1) with a + c + 2 = k + 1, each pair once.
    for (std::size_t a = 0; 2 * a + 1 < k; ++a)
      MultiplyAdd(b.re[a], b.im[a], b.re[k - 1 - a], b.im[k - 1 - a], &sr, &si);
    sr = dd::Twice(sr);
    si = dd::Twice(si);
    if (k % 2 == 1) MultiplyAdd(b.re[k / 2], b.im[k / 2], b.re[k / 2], b.im[k / 2], &sr, &si);
    MultiplyAdd(tr, ti, b.re[k], b.im[k], &sr, &si);
    n.re[k] = sr;
    n.im[k] = si;
  }
  n.re[0] = dd::Add(n.re[0], {linear, 0});
  return n;
}

// The bounds over |u| <= 1: sum |b_k|, and the products of the squared
// series whose powers are past the last term.
struct TermSizes {
  double sum = 0;
  double dropped = 0;
};

TermSizes SizesOf(const Terms& b) {
  double size[kTerms];
  double suffix[kTerms + 1];
  suffix[kTerms] = 0;
  for (std::size_t k = kTerms; k-- > 0;) {
    size[k] = Magnitude(b.re[k], b.im[k]);
    suffix[k] = suffix[k + 1] + size[k];
  }
  TermSizes s;
  s.sum = suffix[0] * kBoundRoom;
  // u^(a+1) u^(c+1) is past u^kTerms for c >= kTerms - 1 - a.
  for (std::size_t a = 0; a < kTerms; ++a) s.dropped += size[a] * suffix[kTerms - 1 - a];
  s.dropped *= kBoundRoom;
  return s;
}

}  // namespace

DeepSeries::DeepSeries(const DeepSeriesOrbit& orbit, int radiusExponent, bool julia,
                       std::size_t most)
    : radiusExponent_(radiusExponent) {
  const double radius = std::ldexp(1.0, radiusExponent);
  Terms b{};
  // Julia's difference starts as the offset itself, Mandelbrot's dc enters each step.
  if (julia) b.re[0] = {radius, 0};
  const double linear = julia ? 0.0 : radius;
  // d_n = P_n(u) + u^(kTerms+1) r(u) + e(u) with |r| <= tail, |e| <= rounding.
  double tail = 0;
  double rounding = 0;
  Terms kept{};
  for (std::size_t n = 0; n + 1 < most && n + 1 < orbit.length; ++n) {
    const TermSizes s = SizesOf(b);
    // |Z| itself: |re| + |im| would grow the bounds by up to sqrt 2 a step.
    const double z = std::sqrt(orbit.zr[n] * orbit.zr[n] + orbit.zi[n] * orbit.zi[n]) * kBoundRoom;
    if (!(z + s.sum + tail + rounding < kEscapeBound)) break;
    // |2 Z e + 2 P e + e^2| <= grow |e| for either part of the error.
    const double grow = (2 * z + 2 * s.sum + tail + rounding) * kBoundRoom;
    const double made = kDoubleDoubleRounding * ((2 * z + s.sum) * s.sum + linear) +
                        orbit.referenceRounding * (z * z + orbit.referenceConstant);
    tail = (grow * tail + s.dropped) * kBoundRoom;
    rounding = (grow * rounding + made) * kBoundRoom;
    b = StepTerms(b, {orbit.zr[n], orbit.restRe[n]}, {orbit.zi[n], orbit.restIm[n]}, linear);
    if (!(tail <= kTolerance * Magnitude(b.re[0], b.im[0]))) break;
    kept = b;
    skip_ = n + 1;
    tail_ = tail;
    rounding_ = rounding;
  }
  if (skip_ == 0) return;
  re_.assign(kept.re, kept.re + kTerms);
  im_.assign(kept.im, kept.im + kTerms);
}

double DeepSeries::StartError(double ur, double ui, double sum) const {
  // |u|^(kTerms+1) of the dropped terms, by multiplies: the same bits everywhere.
  const double modulus = std::sqrt(ur * ur + ui * ui) * kBoundRoom;
  double power = modulus;
  for (std::size_t k = 0; k < kTerms; ++k) power *= modulus;
  return (tail_ * power + rounding_ + sum) * kBoundRoom;
}

DeepSeriesStart DeepSeries::At(double ur, double ui) const {
  // Horner from the last term, then the u every term carries.
  double yr = 0;
  double yi = 0;
  double sum = 0;
  const double u = std::fabs(ur) + std::fabs(ui);
  for (std::size_t k = re_.size(); k-- > 0;) {
    const double t = yr * ur - yi * ui + re_[k].hi;
    yi = yr * ui + yi * ur + im_[k].hi;
    yr = t;
    sum = sum * u + Magnitude(re_[k], im_[k]);
  }
  const DoubleDelta d{yr * ur - yi * ui, yr * ui + yi * ur};
  // Each step rounds a few times against the sizes summed so far.
  const double evaluation = kDoubleRounding * (2.0 * static_cast<double>(kTerms) + 2) * sum * u;
  return {d, StartError(ur, ui, evaluation)};
}

DeepSeriesWideStart DeepSeries::WideAt(const DoubleDouble& ur, const DoubleDouble& ui) const {
  DoubleDouble yr{};
  DoubleDouble yi{};
  double sum = 0;
  const double u = std::fabs(ur.hi) + std::fabs(ui.hi);
  for (std::size_t k = re_.size(); k-- > 0;) {
    DoubleDouble nr = re_[k];
    DoubleDouble ni = im_[k];
    MultiplyAdd(yr, yi, ur, ui, &nr, &ni);
    yr = nr;
    yi = ni;
    sum = sum * u + Magnitude(re_[k], im_[k]);
  }
  DeepSeriesWideStart s{};
  MultiplyAdd(yr, yi, ur, ui, &s.dr, &s.di);
  const double evaluation =
      kDoubleDoubleRounding * (2.0 * static_cast<double>(kTerms) + 2) * sum * u;
  s.error = StartError(ur.hi, ui.hi, evaluation);
  return s;
}

std::size_t DeepSeries::Bytes() const {
  return (re_.capacity() + im_.capacity()) * sizeof(DoubleDouble);
}
