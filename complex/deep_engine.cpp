#include "complex/deep_engine.h"

#include <mpfr.h>

#include <cmath>

#include "complex/deep_delta.h"
#include "complex/deep_double_double.h"
#include "complex/deep_lanes.h"
#include "complex/deep_mpfr.h"
#include "complex/escape_time.h"

namespace {

// The reference goes on past the escape test until it truly runs away: a
// pixel that has not escaped then differs from it by more than 2^9, so going
// on from the reference's start loses none of its digits.
constexpr double kReferenceBailout = 0x1p20;
// Below this half step the differences leave a double's range in their squares.
constexpr long kScaledBelowExponent = -960;

// x as hi + lo, exact to about 2^-106 relative; t is scratch at x's precision.
DoubleDouble ToDoubleDouble(const MpValue& x, MpValue* t) {
  const double hi = mpfr_get_d(x.v, MPFR_RNDN);
  mpfr_sub_d(t->v, x.v, hi, MPFR_RNDN);
  return {hi, mpfr_get_d(t->v, MPFR_RNDN)};
}

// Z_0 ... Z_M of the reference, M the limit or the first escaped index.
// lo, when given, receives what each value's double leaves out, for the
// double-double walk.
void ReferenceOrbit(const DeepView& view, long bits, std::vector<double>* zr,
                    std::vector<double>* zi, std::vector<double>* margin, DeepOrbitRest* lo) {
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
    if (lo != nullptr) {
      lo->re.push_back(ToDoubleDouble(x, &t).lo);
      lo->im.push_back(ToDoubleDouble(y, &t).lo);
    }
    // At least Z_0 and Z_1, so that a pixel rebased at the end always has a next value.
    if (a * a + b * b >= kReferenceBailout && n > 0) return;
    mpfr_mul(t.v, x.v, y.v, MPFR_RNDN);
    mpfr_mul_2ui(t.v, t.v, 1, MPFR_RNDN);
    mpfr_add(y.v, t.v, ci.v, MPFR_RNDN);
    mpfr_sub(x.v, x2.v, y2.v, MPFR_RNDN);
    mpfr_add(x.v, x.v, cr.v, MPFR_RNDN);
  }
}

// v's double as MPFR would round it, when that is sure within error of v.
bool SureDouble(const DoubleDouble& v, double error, double* out) {
  const double below = v.hi + (v.lo - error);
  const double above = v.hi + (v.lo + error);
  *out = v.hi;
  return below == v.hi && above == v.hi;
}

// Half a pixel's width, at half's precision.
void HalfStep(const DeepView& view, int columns, MpValue* half) {
  half->Set(view.width);
  mpfr_div_ui(half->v, half->v, static_cast<unsigned long>(columns) * 2, MPFR_RNDN);
}

}  // namespace

DeepReference::DeepReference(const DeepView& view, int columns, int rows, long bits)
    : view_(view), columns_(columns), rows_(rows) {
  MpValue half(bits);
  HalfStep(view, columns, &half);
  long exponent = 0;
  halfStep_ = mpfr_get_d_2exp(&exponent, half.v, MPFR_RNDN);
  halfStepExponent_ = exponent;
  scaled_ = exponent < kScaledBelowExponent;
  zr_.reserve(static_cast<std::size_t>(view.iterations));
  zi_.reserve(static_cast<std::size_t>(view.iterations));
  margin_.reserve(static_cast<std::size_t>(view.iterations));
  // The double-double walk's differences live in a double's range too.
  ReferenceOrbit(view, bits, &zr_, &zi_, &margin_, scaled_ ? nullptr : &rest_);
  bits_ = bits;
  // Some five roundings of 2^-bits each per step, with room.
  referenceRounding_ = std::ldexp(1.0, -static_cast<int>(bits - 4));
  MpValue cr(bits);
  MpValue ci(bits);
  cr.Set(view.julia ? view.paramRe : view.centerRe);
  ci.Set(view.julia ? view.paramIm : view.centerIm);
  referenceConstant_ =
      std::fabs(mpfr_get_d(cr.v, MPFR_RNDN)) + std::fabs(mpfr_get_d(ci.v, MPFR_RNDN));
  if (view.bilinear) {
    // |dc| over the picture, 0 below a double's range.
    const double dcMost = std::ldexp(OffsetRadius(), static_cast<int>(exponent));
    bla_ = BlaTable(zr_.data(), zi_.data(), zr_.size(), view.julia ? 0.0 : dcMost, view.julia);
  }
  if (view.series && !scaled_) StartSeries();
  if (!LanesRun()) return;
  lanes_.resize(zr_.size());
  const BlaStep* singles = view_.bilinear ? bla_.Singles() : nullptr;
  for (std::size_t k = 0; k < lanes_.size(); ++k) {
    const bool step = singles != nullptr && k < bla_.SingleCount();
    lanes_[k] = {zr_[k], zi_[k], step ? singles[k].r : 0.0, 0.0};
  }
}

double DeepReference::OffsetRadius() const {
  // |re| <= W h and |im| <= (H + 2) h in half steps h; sqrt, unlike hypot, is
  // correctly rounded everywhere, so both builds take the same bound.
  const double w = columns_;
  const double h = rows_ + 2.0;
  return halfStep_ * std::sqrt(w * w + h * h);
}

void DeepReference::StartSeries() {
  // Below a power of two that divides the offsets exactly.
  int exponent = 0;
  std::frexp(OffsetRadius(), &exponent);
  const DeepSeriesOrbit orbit{zr_.data(), zi_.data(),         rest_.re.data(),   rest_.im.data(),
                              zr_.size(), referenceRounding_, referenceConstant_};
  // The walk takes at least the last step itself.
  series_ = DeepSeries(orbit, exponent + static_cast<int>(halfStepExponent_), view_.julia,
                       static_cast<std::size_t>(view_.iterations));
}

bool DeepReference::LanesRun() const {
#if defined(__x86_64__)
  // The lanes carry the double differences; a mantissa with its own exponent stays scalar.
  return !scaled_ && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

std::size_t DeepReference::Bytes() const {
  return (zr_.capacity() + zi_.capacity() + margin_.capacity() + rest_.re.capacity() +
          rest_.im.capacity()) *
             sizeof(double) +
         bla_.Bytes() + series_.Bytes() + lanes_.capacity() * sizeof(DeepOrbitEntry);
}

DoubleDelta DeepReference::Offset(int column, int row) const {
  // x = xmin + c s and y = ymin + (H - 2 - r) s about the centre, in half steps.
  return {(2.0 * column - columns_) * halfStep_, (2.0 * (rows_ - 2 - row) - rows_) * halfStep_};
}

DeepWalk<DoubleDelta> DeepReference::StartDouble(int column, int row) const {
  const DoubleDelta o = Offset(column, row);
  const DoubleDelta d = DoubleDelta::From(o.re, o.im, halfStepExponent_);
  const DoubleDelta start = view_.julia ? d : DoubleDelta{};
  const DoubleDelta dc = view_.julia ? DoubleDelta{} : d;
  DeepWalk<DoubleDelta> w{start, dc, DeltaMagnitude(dc)};
  if (series_.Skip() == 0) return w;
  // u = offset / 2^radius, exact: a power of two apart.
  const int shift = static_cast<int>(halfStepExponent_) - series_.RadiusExponent();
  const DeepSeriesStart s = series_.At(std::ldexp(o.re, shift), std::ldexp(o.im, shift));
  w.d = s.d;
  w.error = s.error;
  w.m = series_.Skip();
  w.i = static_cast<int>(w.m);
  w.skipped = w.i;
  return w;
}

int DeepReference::Count(int column, int row, const std::atomic<bool>* running, int* stepped,
                         DeepEscape* escape) const {
  int ignored = 0;
  if (stepped == nullptr) stepped = &ignored;
  int count = 0;
  if (scaled_) {
    const DoubleDelta o = Offset(column, row);
    const ScaledDelta d = ScaledDelta::From(o.re, o.im, halfStepExponent_);
    const ScaledDelta zero{0, 0, d.e};
    const ScaledDelta dc = view_.julia ? zero : d;
    count = CountWith(DeepWalk<ScaledDelta>{view_.julia ? d : zero, dc, DeltaMagnitude(dc)},
                      running, stepped, escape);
  } else {
    count = CountWith(StartDouble(column, row), running, stepped, escape);
  }
  if (count != kUncertain) return count;
  const int direct = FallbackCount(column, row, running, escape);
  if (direct != kStopped) *stepped += direct;
  return direct;
}

int DeepReference::CountRunScalar(const int* columns, const int* rows, int count, int* counts,
                                  const std::atomic<bool>* running) const {
  for (int k = 0; k < count; ++k) {
    counts[k] = Count(columns[k], rows[k], running);
    if (counts[k] == kStopped) return k;
  }
  return count;
}

int DeepReference::CountRun(const int* columns, const int* rows, int count, int* counts,
                            const std::atomic<bool>* running) const {
  if (LanesRun()) {
    return DeepLanes::CountRun(DeepLaneOrbit(*this), columns, rows, count, counts, running);
  }
  return CountRunScalar(columns, rows, count, counts, running);
}

void DeepReference::PixelOffset(int column, int row, MpValue* re, MpValue* im) const {
  MpValue half(bits_);
  HalfStep(view_, columns_, &half);
  // As Count's offsets, in half steps.
  mpfr_mul_si(re->v, half.v, 2L * column - columns_, MPFR_RNDN);
  mpfr_mul_si(im->v, half.v, 2L * (rows_ - 2 - row) - rows_, MPFR_RNDN);
}

int DeepReference::DirectCount(int column, int row, const std::atomic<bool>* running,
                               DeepEscape* escape) const {
  MpValue x(bits_);
  MpValue y(bits_);
  MpValue t(bits_);
  // The pixel's point, centre + offset.
  PixelOffset(column, row, &x, &y);
  t.Set(view_.centerRe);
  mpfr_add(x.v, x.v, t.v, MPFR_RNDN);
  t.Set(view_.centerIm);
  mpfr_add(y.v, y.v, t.v, MPFR_RNDN);
  MpValue zr(bits_);
  MpValue zi(bits_);
  MpValue cr(bits_);
  MpValue ci(bits_);
  // Julia starts at the pixel with the constant; Mandelbrot starts at z0.
  (view_.julia ? cr : zr).Set(view_.paramRe);
  (view_.julia ? ci : zi).Set(view_.paramIm);
  mpfr_swap((view_.julia ? zr : cr).v, x.v);
  mpfr_swap((view_.julia ? zi : ci).v, y.v);
  return IterateDirect(&zr, &zi, cr, ci, running, escape);
}

DeepWideWalk DeepReference::StartWide(int column, int row) const {
  MpValue re(bits_);
  MpValue im(bits_);
  MpValue scratch(bits_);
  PixelOffset(column, row, &re, &im);
  DeepWideWalk w{};
  (view_.julia ? w.dr : w.cr) = ToDoubleDouble(re, &scratch);
  (view_.julia ? w.di : w.ci) = ToDoubleDouble(im, &scratch);
  w.dcSize = std::fabs(w.cr.hi) + std::fabs(w.ci.hi);
  if (series_.Skip() == 0) return w;
  // u from the exact offset, a power of two apart.
  const int shift = -series_.RadiusExponent();
  const DoubleDouble& ur = view_.julia ? w.dr : w.cr;
  const DoubleDouble& ui = view_.julia ? w.di : w.ci;
  const DeepSeriesWideStart s =
      series_.WideAt({std::ldexp(ur.hi, shift), std::ldexp(ur.lo, shift)},
                     {std::ldexp(ui.hi, shift), std::ldexp(ui.lo, shift)});
  w.dr = s.dr;
  w.di = s.di;
  w.error = s.error;
  w.m = series_.Skip();
  w.i = static_cast<int>(w.m);
  return w;
}

int DeepReference::WideEscape(const DoubleDouble& xr, const DoubleDouble& xi, const DeepWideWalk& w,
                              DeepEscape* escape) const {
  if (escape == nullptr) return w.i;
  // z in double as the full-precision count would round it, or that count.
  const double error = w.error + kDoubleDoubleRounding * (std::fabs(xr.hi) + std::fabs(xi.hi));
  DeepEscape at{true, 0, 0};
  if (!SureDouble(xr, error, &at.re) || !SureDouble(xi, error, &at.im)) return kUncertain;
  *escape = at;
  return w.i;
}

int DeepReference::WideStep(DeepWideWalk* w, DeepEscape* escape) const {
  namespace dd = double_double;
  DoubleDouble zr{zr_[w->m], rest_.re[w->m]};
  DoubleDouble zi{zi_[w->m], rest_.im[w->m]};
  const DoubleDouble xr = dd::Add(zr, w->dr);
  const DoubleDouble xi = dd::Add(zi, w->di);
  const DoubleDouble norm = dd::Add(dd::Multiply(xr, xr), dd::Multiply(xi, xi));
  ++w->i;
  // The true |z|^2 is within growth of the computed one.
  const double growth = (2 * std::sqrt(norm.hi) + w->error) * w->error;
  const double gap = dd::Add(norm, {-kDeepEscape, 0}).hi;
  // Written so that a NaN or infinite bound is uncertain.
  if (!(std::fabs(gap) > kDeepTrustedGap * (growth + kDoubleDoubleRounding * norm.hi))) {
    return kUncertain;
  }
  if (gap > 0) return WideEscape(xr, xi, *w, escape);
  const double size = std::fabs(w->dr.hi) + std::fabs(w->di.hi);
  const double zSize = std::fabs(zr.hi) + std::fabs(zi.hi);
  // The reference's own rounding in multiple precision enters z absolutely:
  // far above a double-double's at these depths.
  w->error = growth + kDoubleDoubleRounding * ((2 * zSize + size) * size + w->dcSize) +
             referenceRounding_ * (zSize * zSize + referenceConstant_);
  // Rebased as the double walk rebases; only the rounding depends on where.
  const bool closer =
      CloserToStart(zr_[w->m] - zr_[0], zi_[w->m] - zi_[0], DoubleDelta{w->dr.hi, w->di.hi});
  if (w->m + 1 == zr_.size() || closer) {
    zr = {zr_[0], rest_.re[0]};
    zi = {zi_[0], rest_.im[0]};
    w->dr = dd::Subtract(xr, zr);
    w->di = dd::Subtract(xi, zi);
    w->error += kDoubleDoubleRounding * (zSize + size);
    w->m = 0;
  }
  // (2 Z + d) d + dc.
  const DoubleDouble br = dd::Add(dd::Twice(zr), w->dr);
  const DoubleDouble bi = dd::Add(dd::Twice(zi), w->di);
  const DoubleDouble nr =
      dd::Add(dd::Subtract(dd::Multiply(br, w->dr), dd::Multiply(bi, w->di)), w->cr);
  w->di = dd::Add(dd::Add(dd::Multiply(br, w->di), dd::Multiply(bi, w->dr)), w->ci);
  w->dr = nr;
  ++w->m;
  return w->i == view_.iterations ? w->i : kGoOn;
}

int DeepReference::DoubleDoubleCount(int column, int row, const std::atomic<bool>* running,
                                     DeepEscape* escape) const {
  if (rest_.re.empty()) return kUncertain;
  DeepWideWalk w = StartWide(column, row);
  int count = kGoOn;
  while (count == kGoOn) {
    for (const int end = StretchEnd(w.i, view_.iterations); count == kGoOn && w.i < end;) {
      count = WideStep(&w, escape);
    }
    if (count == kGoOn && StopRequested(running)) count = kStopped;
  }
  return count;
}

int DeepReference::FallbackCount(int column, int row, const std::atomic<bool>* running,
                                 DeepEscape* escape) const {
  const int count = DoubleDoubleCount(column, row, running, escape);
  return count == kUncertain ? DirectCount(column, row, running, escape) : count;
}

int DeepReference::IterateDirect(MpValue* zr, MpValue* zi, const MpValue& cr, const MpValue& ci,
                                 const std::atomic<bool>* running, DeepEscape* escape) const {
  MpValue r2(bits_);
  MpValue i2(bits_);
  MpValue t(bits_);
  int i = 0;
  while (i < view_.iterations) {
    for (const int end = StretchEnd(i, view_.iterations); i < end;) {
      mpfr_sqr(r2.v, zr->v, MPFR_RNDN);
      mpfr_sqr(i2.v, zi->v, MPFR_RNDN);
      mpfr_add(t.v, r2.v, i2.v, MPFR_RNDN);
      ++i;
      if (mpfr_cmp_ui(t.v, 4) >= 0) {
        if (escape != nullptr) {
          *escape = {true, mpfr_get_d(zr->v, MPFR_RNDN), mpfr_get_d(zi->v, MPFR_RNDN)};
        }
        return i;
      }
      mpfr_mul(t.v, zr->v, zi->v, MPFR_RNDN);
      mpfr_mul_2ui(t.v, t.v, 1, MPFR_RNDN);
      mpfr_add(zi->v, t.v, ci.v, MPFR_RNDN);
      mpfr_sub(zr->v, r2.v, i2.v, MPFR_RNDN);
      mpfr_add(zr->v, zr->v, cr.v, MPFR_RNDN);
    }
    if (i < view_.iterations && StopRequested(running)) return kStopped;
  }
  return i;
}

template <typename Delta>
double DeepReference::EscapeMarginOf(const Delta& d, std::size_t m) const {
  return EscapeMargin(margin_[m], zr_[m], zi_[m], d);
}

template <typename Delta>
DeepLinear<Delta> DeepReference::SkipLinear(DeepLinear<Delta> w, Delta dc) const {
  for (;;) {
    std::size_t skipped = 0;
    const std::size_t most = static_cast<std::size_t>(view_.iterations - w.i);
    const BlaStep* step = bla_.Find(w.m, DeltaMagnitude(w.d), most, &skipped);
    if (step == nullptr) return w;
    w.d = DeltaLinear(w.d, step->ar, step->ai, step->br, step->bi, dc);
    // The error so far grows with A; each skipped step may drop a rounding's worth.
    w.error =
        step->size * w.error + kDeepRounding * static_cast<double>(skipped) * DeltaMagnitude(w.d);
    w.m += skipped;
    w.i += static_cast<int>(skipped);
  }
}

template <typename Delta>
int DeepReference::CountWith(DeepWalk<Delta> w, const std::atomic<bool>* running, int* stepped,
                             DeepEscape* escape) const {
  // The walk returns the limit itself on reaching it.
  int count = kGoOn;
  while (count == kGoOn) {
    for (const int end = StretchEnd(w.i, view_.iterations); count == kGoOn && w.i < end;) {
      count = Advance(&w);
    }
    if (count == kGoOn && StopRequested(running)) count = kStopped;
  }
  // Written once at the end: a store through the pointer each iteration would cost.
  *stepped = w.i - w.skipped;
  if (escape != nullptr && w.escaped && count != kUncertain) {
    *escape = {true, zr_[w.m] + w.d.Re(), zi_[w.m] + w.d.Im()};
  }
  return count;
}

template <typename Delta>
// Inlined into the scalar loop: a call each iteration costs a third of its time.
[[gnu::always_inline]] inline int DeepReference::Advance(DeepWalk<Delta>* w) const {
  // The single step's test first, inline: a miss is the common case, and the
  // walk goes to SkipLinear and back by value so that it can stay in registers.
  if (view_.bilinear && w->m < bla_.SingleCount() &&
      DeltaMagnitude(w->d) < bla_.Singles()[w->m].r) {
    // Field by field: a copy of the whole walk would keep it in memory.
    const DeepLinear<Delta> r = SkipLinear(DeepLinear<Delta>{w->d, w->m, w->i, w->error}, w->dc);
    w->skipped += r.i - w->i;
    w->d = r.d;
    w->m = r.m;
    w->i = r.i;
    w->error = r.error;
    if (w->i >= view_.iterations) return view_.iterations;
  }
  Delta& d = w->d;
  std::size_t& m = w->m;
  int& i = w->i;
  double& error = w->error;
  const double* zr = zr_.data();
  const double* zi = zi_.data();
  const double xr = zr[m] + d.Re();
  const double xi = zi[m] + d.Im();
  ++i;
  const double norm = xr * xr + xi * xi;
  const double gap = std::fabs(norm - kDeepEscape);
  if (gap < kDeepBorderline) {
    const double margin = EscapeMarginOf(d, m);
    if (std::fabs(margin) < InUnitsOf(kDeepTrustedGap * error, d)) return kUncertain;
    w->escaped = margin >= 0;
    if (w->escaped) return i;
  } else if (norm >= kDeepEscape) {
    w->escaped = true;
    return gap > kDeepTrustedGap * error ? i : kUncertain;
  } else if (gap <= kDeepTrustedGap * error) {
    return kUncertain;
  }
  const double size = DeltaMagnitude(d);
  error = (2 * std::sqrt(norm) + error) * error +
          kDeepRounding * ((std::fabs(zr[m]) + std::fabs(zi[m]) + size) * size + w->dcSize);
  // Closer to the start than to the reference, or past the reference's
  // end: go on from the reference's start.
  if (m + 1 == zr_.size() || CloserToStart(zr[m] - zr[0], zi[m] - zi[0], d)) {
    d = Rebased(zr[m] - zr[0], zi[m] - zi[0], d);
    error += kDeepRounding * (std::fabs(zr[m]) + std::fabs(zi[m]) + size);
    m = 0;
  }
  d = DeltaStep(d, zr[m], zi[m], w->dc);
  ++m;
  return i == view_.iterations ? i : kGoOn;
}

DeepLaneOrbit::DeepLaneOrbit(const DeepReference& reference)
    : entries(reference.lanes_.data()),
      length(static_cast<std::int64_t>(reference.zr_.size())),
      maxIterations(reference.view_.iterations),
      reference_(reference) {}

DeepWalk<DoubleDelta> DeepLaneOrbit::Start(int column, int row) const {
  return reference_.StartDouble(column, row);
}

int DeepLaneOrbit::Step(DeepWalk<DoubleDelta>* w) const { return reference_.Advance(w); }

int DeepLaneOrbit::FallbackCount(int column, int row, const std::atomic<bool>* running) const {
  return reference_.FallbackCount(column, row, running);
}
