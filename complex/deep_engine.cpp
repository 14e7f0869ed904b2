#include "complex/deep_engine.h"

#include <mpfr.h>

#include <cmath>

#include "complex/deep_delta.h"
#include "complex/deep_mpfr.h"
#include "complex/escape_time.h"

namespace {

constexpr double kEscape = 4.0;
// The reference goes on past the escape test until it truly runs away: a
// pixel that has not escaped then differs from it by more than 2^9, so going
// on from the reference's start loses none of its digits.
constexpr double kReferenceBailout = 0x1p20;
// Nearer 4 than this, |z|^2 >= 4 is decided from the reference's exact margin.
constexpr double kBorderline = 1e-9;
// Below this half step the differences leave a double's range in their squares.
constexpr long kScaledBelowExponent = -960;
// A few roundings of a double per step, with room: the rounding each step adds
// to a difference, relative to the terms it is computed from.
constexpr double kRounding = 0x1p-50;
// An escape test is trusted only when |z|^2 is this many error bounds from 4.
constexpr double kTrustedGap = 2.0;
// What CountWith returns when its rounding could have decided the count.
constexpr int kUncertain = -2;

// Z_0 ... Z_M of the reference, M the limit or the first escaped index.
void ReferenceOrbit(const DeepView& view, long bits, std::vector<double>* zr,
                    std::vector<double>* zi, std::vector<double>* margin) {
  MpValue x(bits);
  MpValue y(bits);
  MpValue cr(bits);
  MpValue ci(bits);
  MpValue x2(bits);
  MpValue y2(bits);
  MpValue t(bits);
  x.Set(view.julia ? view.centerRe : view.paramRe);
  y.Set(view.julia ? view.centerIm : view.paramIm);
  cr.Set(view.julia ? view.paramRe : view.centerRe);
  ci.Set(view.julia ? view.paramIm : view.centerIm);
  for (int n = 0; n < view.iterations; ++n) {
    const double a = mpfr_get_d(x.v, MPFR_RNDN);
    const double b = mpfr_get_d(y.v, MPFR_RNDN);
    mpfr_sqr(x2.v, x.v, MPFR_RNDN);
    mpfr_sqr(y2.v, y.v, MPFR_RNDN);
    mpfr_add(t.v, x2.v, y2.v, MPFR_RNDN);
    mpfr_sub_ui(t.v, t.v, 4, MPFR_RNDN);
    zr->push_back(a);
    zi->push_back(b);
    margin->push_back(mpfr_get_d(t.v, MPFR_RNDN));
    // At least Z_0 and Z_1, so that a pixel rebased at the end always has a next value.
    if (a * a + b * b >= kReferenceBailout && n > 0) return;
    mpfr_mul(t.v, x.v, y.v, MPFR_RNDN);
    mpfr_mul_2ui(t.v, t.v, 1, MPFR_RNDN);
    mpfr_add(y.v, t.v, ci.v, MPFR_RNDN);
    mpfr_sub(x.v, x2.v, y2.v, MPFR_RNDN);
    mpfr_add(x.v, x.v, cr.v, MPFR_RNDN);
  }
}

}  // namespace

DeepReference::DeepReference(const DeepView& view, int columns, int rows, long bits)
    : maxIterations_(view.iterations),
      columns_(columns),
      rows_(rows),
      julia_(view.julia),
      bilinear_(view.bilinear) {
  zr_.reserve(static_cast<std::size_t>(view.iterations));
  zi_.reserve(static_cast<std::size_t>(view.iterations));
  margin_.reserve(static_cast<std::size_t>(view.iterations));
  ReferenceOrbit(view, bits, &zr_, &zi_, &margin_);
  view_ = view;
  bits_ = bits;
  MpValue half(bits);
  half.Set(view.width);
  mpfr_div_ui(half.v, half.v, static_cast<unsigned long>(columns) * 2, MPFR_RNDN);
  long exponent = 0;
  halfStep_ = mpfr_get_d_2exp(&exponent, half.v, MPFR_RNDN);
  halfStepExponent_ = exponent;
  scaled_ = exponent < kScaledBelowExponent;
  if (bilinear_) {
    // |dc| over the picture: half its diagonal, 0 below a double's range.
    const double diagonal = std::hypot(static_cast<double>(columns), static_cast<double>(rows));
    const double dcMost = std::ldexp(halfStep_ * diagonal, static_cast<int>(exponent));
    bla_ = BlaTable(zr_.data(), zi_.data(), zr_.size(), view.julia ? 0.0 : dcMost, view.julia);
  }
}

std::size_t DeepReference::Bytes() const {
  return (zr_.capacity() + zi_.capacity() + margin_.capacity()) * sizeof(double) + bla_.Bytes();
}

int DeepReference::Count(int column, int row, const std::atomic<bool>* running,
                         int* stepped) const {
  int ignored = 0;
  if (stepped == nullptr) stepped = &ignored;
  // x = xmin + c s and y = ymin + (H - 2 - r) s about the centre, in half steps.
  const double offsetRe = (2.0 * column - columns_) * halfStep_;
  const double offsetIm = (2.0 * (rows_ - 2 - row) - rows_) * halfStep_;
  int count = 0;
  if (scaled_) {
    const ScaledDelta d = ScaledDelta::From(offsetRe, offsetIm, halfStepExponent_);
    count = julia_ ? CountWith(d, ScaledDelta{0, 0, d.e}, running, stepped)
                   : CountWith(ScaledDelta{0, 0, d.e}, d, running, stepped);
  } else {
    const DoubleDelta d = DoubleDelta::From(offsetRe, offsetIm, halfStepExponent_);
    count = julia_ ? CountWith(d, DoubleDelta{}, running, stepped)
                   : CountWith(DoubleDelta{}, d, running, stepped);
  }
  if (count != kUncertain) return count;
  const int direct = DirectCount(column, row, running);
  if (direct != kStopped) *stepped += direct;
  return direct;
}

int DeepReference::DirectCount(int column, int row, const std::atomic<bool>* running) const {
  MpValue half(bits_);
  MpValue x(bits_);
  MpValue y(bits_);
  MpValue t(bits_);
  half.Set(view_.width);
  mpfr_div_ui(half.v, half.v, static_cast<unsigned long>(columns_) * 2, MPFR_RNDN);
  // The pixel's point, centre + offset, as Count's offsets in half steps.
  mpfr_mul_si(t.v, half.v, 2L * column - columns_, MPFR_RNDN);
  x.Set(view_.centerRe);
  mpfr_add(x.v, x.v, t.v, MPFR_RNDN);
  mpfr_mul_si(t.v, half.v, 2L * (rows_ - 2 - row) - rows_, MPFR_RNDN);
  y.Set(view_.centerIm);
  mpfr_add(y.v, y.v, t.v, MPFR_RNDN);
  MpValue zr(bits_);
  MpValue zi(bits_);
  MpValue cr(bits_);
  MpValue ci(bits_);
  // Julia starts at the pixel with the constant; Mandelbrot starts at z0.
  (julia_ ? cr : zr).Set(view_.paramRe);
  (julia_ ? ci : zi).Set(view_.paramIm);
  mpfr_swap((julia_ ? zr : cr).v, x.v);
  mpfr_swap((julia_ ? zi : ci).v, y.v);
  return IterateDirect(&zr, &zi, cr, ci, running);
}

int DeepReference::IterateDirect(MpValue* zr, MpValue* zi, const MpValue& cr, const MpValue& ci,
                                 const std::atomic<bool>* running) const {
  MpValue r2(bits_);
  MpValue i2(bits_);
  MpValue t(bits_);
  int i = 0;
  while (i < maxIterations_) {
    for (const int end = StretchEnd(i, maxIterations_); i < end;) {
      mpfr_sqr(r2.v, zr->v, MPFR_RNDN);
      mpfr_sqr(i2.v, zi->v, MPFR_RNDN);
      mpfr_add(t.v, r2.v, i2.v, MPFR_RNDN);
      ++i;
      if (mpfr_cmp_ui(t.v, 4) >= 0) return i;
      mpfr_mul(t.v, zr->v, zi->v, MPFR_RNDN);
      mpfr_mul_2ui(t.v, t.v, 1, MPFR_RNDN);
      mpfr_add(zi->v, t.v, ci.v, MPFR_RNDN);
      mpfr_sub(zr->v, r2.v, i2.v, MPFR_RNDN);
      mpfr_add(zr->v, zr->v, cr.v, MPFR_RNDN);
    }
    if (i < maxIterations_ && StopRequested(running)) return kStopped;
  }
  return i;
}

template <typename Delta>
double DeepReference::EscapeMarginOf(const Delta& d, std::size_t m) const {
  return EscapeMargin(margin_[m], zr_[m], zi_[m], d);
}

template <typename Delta>
void DeepReference::SkipLinear(Delta* d, const Delta& dc, std::size_t* m, int* i,
                               double* error) const {
  for (;;) {
    std::size_t skipped = 0;
    const std::size_t most = static_cast<std::size_t>(maxIterations_ - *i);
    const BlaStep* step = bla_.Find(*m, DeltaMagnitude(*d), most, &skipped);
    if (step == nullptr) return;
    *d = DeltaLinear(*d, step->ar, step->ai, step->br, step->bi, dc);
    // The error so far grows with A; each skipped step may drop a rounding's worth.
    *error = std::hypot(step->ar, step->ai) * *error +
             kRounding * static_cast<double>(skipped) * DeltaMagnitude(*d);
    *m += skipped;
    *i += static_cast<int>(skipped);
  }
}

template <typename Delta>
int DeepReference::CountWith(const Delta& start, const Delta& dc, const std::atomic<bool>* running,
                             int* stepped) const {
  int i = 0;
  int skippedAll = 0;
  // Written once at any return: a store through the pointer each iteration would cost.
  struct Stepped {
    int* out;
    const int& i;
    const int& skipped;
    ~Stepped() { *out = i - skipped; }
  } report{stepped, i, skippedAll};
  const double* zr = zr_.data();
  const double* zi = zi_.data();
  const std::size_t length = zr_.size();
  const double startR = zr[0];
  const double startI = zi[0];
  Delta d = start;
  std::size_t m = 0;
  // A bound on |z - the exact pixel's z|, estimated as it goes: a pixel far
  // from the reference near the boundary can lose all its digits, and its
  // count is then taken in full precision instead.
  double error = 0;
  const double dcSize = DeltaMagnitude(dc);
  while (i < maxIterations_) {
    for (const int end = StretchEnd(i, maxIterations_); i < end; ++m) {
      if (bilinear_) {
        const int before = i;
        SkipLinear(&d, dc, &m, &i, &error);
        skippedAll += i - before;
        if (i >= maxIterations_) return maxIterations_;
      }
      const double xr = zr[m] + d.Re();
      const double xi = zi[m] + d.Im();
      ++i;
      const double norm = xr * xr + xi * xi;
      const double gap = std::fabs(norm - kEscape);
      if (gap < kBorderline) {
        const double margin = EscapeMarginOf(d, m);
        if (std::fabs(margin) < InUnitsOf(kTrustedGap * error, d)) return kUncertain;
        if (margin >= 0) return i;
      } else if (norm >= kEscape) {
        return gap > kTrustedGap * error ? i : kUncertain;
      } else if (gap <= kTrustedGap * error) {
        return kUncertain;
      }
      const double size = DeltaMagnitude(d);
      error = (2 * std::sqrt(norm) + error) * error +
              kRounding * ((std::fabs(zr[m]) + std::fabs(zi[m]) + size) * size + dcSize);
      // Closer to the start than to the reference, or past the reference's
      // end: go on from the reference's start.
      if (m + 1 == length || CloserToStart(zr[m] - startR, zi[m] - startI, d)) {
        d = Rebased(zr[m] - startR, zi[m] - startI, d);
        error += kRounding * (std::fabs(zr[m]) + std::fabs(zi[m]) + size);
        m = 0;
      }
      d = DeltaStep(d, zr[m], zi[m], dc);
    }
    if (i < maxIterations_ && StopRequested(running)) return kStopped;
  }
  return i;
}
