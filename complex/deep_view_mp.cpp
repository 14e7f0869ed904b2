#include "complex/deep_view.h"

// stdarg before mpfr.h declares mpfr_asprintf.
#include <cstdarg>
#include <cstdio>

#include <mpfr.h>

#include <algorithm>
#include <cmath>

#include "complex/deep_mpfr.h"

namespace {

bool MantissaIsZero(const std::string& text) {
  for (const char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// Bits of the exponent of a finite non-zero value; 1 for zero.
long ExponentOf(const mpfr_t value) {
  return mpfr_zero_p(value) != 0 ? 1 : static_cast<long>(mpfr_get_exp(value));
}

// Headroom past the pixel step: enough that the rounding of the points stays
// far below a pixel.
constexpr long kGuardBits = 64;
constexpr long kFewestBits = 64;

}  // namespace

long DeepPrecisionBits(const DeepView& view, int columns, std::string* fault) {
  // The exponents of the decimals are read at a modest precision: only their size matters here.
  constexpr long kProbeBits = 64;
  MpPlace place(view, kProbeBits);
  MpValue& width = place.width;
  const MpValue& re = place.re;
  const MpValue& im = place.im;
  if (mpfr_zero_p(width.v) != 0 && !MantissaIsZero(view.width)) {
    *fault = "a width below the range this program holds";
    return 0;
  }
  if (mpfr_sgn(width.v) <= 0) {
    *fault = "the width must be above zero";
    return 0;
  }
  if (mpfr_number_p(width.v) == 0 || mpfr_number_p(re.v) == 0 || mpfr_number_p(im.v) == 0) {
    *fault = "a number beyond the range this program holds";
    return 0;
  }
  mpfr_div_ui(width.v, width.v, static_cast<unsigned long>(columns), MPFR_RNDN);
  const long top = std::max({ExponentOf(re.v), ExponentOf(im.v), 2L});
  const long bits = std::max(kFewestBits, top - ExponentOf(width.v) + kGuardBits);
  if (bits > kMaxDeepPrecisionBits) {
    *fault = "needs " + std::to_string(bits) + " bits of precision, beyond the " +
             std::to_string(kMaxDeepPrecisionBits) + " this program holds";
    return 0;
  }
  return bits;
}

namespace {

// Enough decimals that reading the text back at `bits` gives the same value.
std::string DecimalOf(const mpfr_t value, long bits) {
  const int digits = static_cast<int>(static_cast<double>(bits) * 0.30103) + 3;
  char* text = nullptr;
  if (mpfr_asprintf(&text, "%.*Re", digits, value) < 0) return "0";
  std::string out(text);
  mpfr_free_str(text);
  return out;
}

}  // namespace

DeepView DeepFrameView(const DeepView& start, const DeepView& target, std::uint32_t frame,
                       std::uint32_t frames, long bits) {
  if (frame <= 1 || frames < 2) return start;
  DeepView v = start;
  if (frame >= frames) {
    v.centerRe = target.centerRe;
    v.centerIm = target.centerIm;
    v.width = target.width;
    return v;
  }
  MpValue t(bits);
  MpValue w0(bits);
  MpValue q(bits);
  MpValue r(bits);
  MpValue moved(bits);
  MpValue a(bits);
  mpfr_set_ui(t.v, frame - 1, MPFR_RNDN);
  mpfr_div_ui(t.v, t.v, frames - 1, MPFR_RNDN);
  w0.Set(start.width);
  q.Set(target.width);
  mpfr_div(q.v, q.v, w0.v, MPFR_RNDN);
  mpfr_pow(r.v, q.v, t.v, MPFR_RNDN);
  if (mpfr_cmp_ui(q.v, 1) == 0) {
    mpfr_set(moved.v, t.v, MPFR_RNDN);
  } else {
    // (1 - r) / (1 - q)
    mpfr_ui_sub(moved.v, 1, r.v, MPFR_RNDN);
    mpfr_ui_sub(a.v, 1, q.v, MPFR_RNDN);
    mpfr_div(moved.v, moved.v, a.v, MPFR_RNDN);
  }
  mpfr_mul(w0.v, w0.v, r.v, MPFR_RNDN);
  v.width = DecimalOf(w0.v, bits);
  const std::string* ends[2][2] = {{&start.centerRe, &target.centerRe},
                                   {&start.centerIm, &target.centerIm}};
  std::string* out[2] = {&v.centerRe, &v.centerIm};
  for (int axis = 0; axis < 2; ++axis) {
    MpValue c0(bits);
    c0.Set(*ends[axis][0]);
    a.Set(*ends[axis][1]);
    mpfr_sub(a.v, a.v, c0.v, MPFR_RNDN);
    mpfr_mul(a.v, a.v, moved.v, MPFR_RNDN);
    mpfr_add(a.v, a.v, c0.v, MPFR_RNDN);
    *out[axis] = DecimalOf(a.v, bits);
  }
  return v;
}

namespace {

// A view's pixel step and its half spans on a columns x rows picture.
struct MpGrid {
  MpPlace place;
  MpValue step, halfX, halfY;
  MpGrid(const DeepView& view, int columns, int rows, long bits)
      : place(view, bits), step(bits), halfX(bits), halfY(bits) {
    mpfr_div_ui(step.v, place.width.v, static_cast<unsigned long>(columns), MPFR_RNDN);
    mpfr_mul_ui(halfX.v, step.v, static_cast<unsigned long>(columns), MPFR_RNDN);
    mpfr_div_2ui(halfX.v, halfX.v, 1, MPFR_RNDN);
    mpfr_mul_ui(halfY.v, step.v, static_cast<unsigned long>(rows), MPFR_RNDN);
    mpfr_div_2ui(halfY.v, halfY.v, 1, MPFR_RNDN);
  }
};

double EdgeOf(const MpValue& center, const MpValue& half, bool low, long bits) {
  MpValue edge(bits);
  if (low) {
    mpfr_sub(edge.v, center.v, half.v, MPFR_RNDN);
  } else {
    mpfr_add(edge.v, center.v, half.v, MPFR_RNDN);
  }
  return mpfr_get_d(edge.v, MPFR_RNDN);
}

// step / ulp(top) in double: step * 2^(53 - exponent(top)), top > 0.
double InUlps(const mpfr_t step, const mpfr_t top, long bits) {
  constexpr long kDoubleMantissa = 53;
  MpValue ratio(bits);
  mpfr_mul_2si(ratio.v, step, kDoubleMantissa - static_cast<long>(mpfr_get_exp(top)), MPFR_RNDN);
  return mpfr_get_d(ratio.v, MPFR_RNDN);
}

// max(|a| + b, |c| + d).
void LargerReach(mpfr_t out, const mpfr_t a, const mpfr_t b, const mpfr_t c, const mpfr_t d,
                 long bits) {
  MpValue other(bits);
  mpfr_abs(out, a, MPFR_RNDU);
  mpfr_add(out, out, b, MPFR_RNDU);
  mpfr_abs(other.v, c, MPFR_RNDU);
  mpfr_add(other.v, other.v, d, MPFR_RNDU);
  mpfr_max(out, out, other.v, MPFR_RNDU);
}

// The distance from 0 to the view's rectangle along one axis.
void AxisGap(mpfr_t out, const mpfr_t center, const mpfr_t half) {
  mpfr_abs(out, center, MPFR_RNDD);
  mpfr_sub(out, out, half, MPFR_RNDD);
  if (mpfr_sgn(out) < 0) mpfr_set_zero(out, 1);
}

// The first iteration's pixel step and the largest value it meets:
// Mandelbrot z0^2 + c moves by the step; Julia z^2 + c by 2|z| steps, |z| at
// least the rectangle's distance from 0 (and a step, for a rectangle over it).
void FirstStep(const DeepView& view, const MpGrid& g, long bits, mpfr_t step, mpfr_t top) {
  MpValue param(bits);
  MpValue t(bits);
  param.Set(view.paramRe);
  mpfr_abs(param.v, param.v, MPFR_RNDU);
  t.Set(view.paramIm);
  mpfr_abs(t.v, t.v, MPFR_RNDU);
  mpfr_add(param.v, param.v, t.v, MPFR_RNDU);  // |re| + |im| of the parameter
  // |x| + |y| at its largest over the rectangle.
  MpValue reach(bits);
  mpfr_abs(reach.v, g.place.re.v, MPFR_RNDU);
  mpfr_add(reach.v, reach.v, g.halfX.v, MPFR_RNDU);
  mpfr_abs(t.v, g.place.im.v, MPFR_RNDU);
  mpfr_add(reach.v, reach.v, t.v, MPFR_RNDU);
  mpfr_add(reach.v, reach.v, g.halfY.v, MPFR_RNDU);
  if (!view.julia) {
    mpfr_set(step, g.step.v, MPFR_RNDN);
    mpfr_sqr(top, param.v, MPFR_RNDU);
    mpfr_add(top, top, reach.v, MPFR_RNDU);
    return;
  }
  AxisGap(t.v, g.place.re.v, g.halfX.v);
  AxisGap(step, g.place.im.v, g.halfY.v);
  mpfr_hypot(step, step, t.v, MPFR_RNDD);
  mpfr_max(step, step, g.step.v, MPFR_RNDD);
  mpfr_mul(step, step, g.step.v, MPFR_RNDD);
  mpfr_mul_2ui(step, step, 1, MPFR_RNDD);
  mpfr_sqr(top, reach.v, MPFR_RNDU);
  mpfr_add(top, top, param.v, MPFR_RNDU);
}

}  // namespace

PlaneRect DeepViewCorners(const DeepView& view, int columns, int rows, long bits) {
  const MpGrid g(view, columns, rows, bits);
  return {EdgeOf(g.place.re, g.halfX, true, bits), EdgeOf(g.place.im, g.halfY, true, bits),
          EdgeOf(g.place.re, g.halfX, false, bits), EdgeOf(g.place.im, g.halfY, false, bits)};
}

double DeepStepInUlps(const DeepView& view, int columns, int rows, long bits) {
  const MpGrid g(view, columns, rows, bits);
  MpValue top(bits);
  LargerReach(top.v, g.place.re.v, g.halfX.v, g.place.im.v, g.halfY.v, bits);
  MpValue step(bits);
  MpValue firstTop(bits);
  FirstStep(view, g, bits, step.v, firstTop.v);
  // Below the normal range a double loses digits of the step itself; above
  // it the corners do not exist.
  constexpr long kLowestNormalExponent = -1021;
  constexpr long kHighestExponent = 1024;
  if (mpfr_get_exp(g.step.v) < kLowestNormalExponent || mpfr_get_exp(top.v) > kHighestExponent ||
      mpfr_zero_p(step.v) != 0) {
    return 0;
  }
  return std::min(InUlps(g.step.v, top.v, bits), InUlps(step.v, firstTop.v, bits));
}

namespace {

// Past this radius of the picture's image the view is as wide as a whole
// view at that iteration: a later fold of 0 leaves its neighbours about
// 2 (radius / half diagonal in pixels)^2 apart, 2^-39 on a picture 30 000
// pixels across, some 1 500 units in the last place of values up to 8.
constexpr double kOrbitImageRadius = 1.0 / 64;
constexpr double kDoubleBailout = 4;  // |z|^2 where the double loop stops
constexpr int kDoubleMantissa = 53;

// |z| from sqrt, correctly rounded everywhere (hypot is not), so that both
// builds choose alike.
double SizeOf(double re, double im) { return std::sqrt(re * re + im * im); }

double UlpOf(double value) {
  int exponent = 0;
  std::frexp(value, &exponent);
  return std::ldexp(1.0, exponent - kDoubleMantissa);
}

// The centre's orbit and, to first order in the pixel's offset, the bounds
// of d z_n / d z_0 over the picture.
struct OrbitSpread {
  double zr, zi;
  double most = 1;
  double least = 1;
};

// One iteration: z^2 + c, the derivative times 2 z. Where the image (radius
// `spread`) covers 0, the pixel nearest 0 is still a step of its own from
// the next, as on the first iteration.
void Advance(double cr, double ci, double spread, double step, OrbitSpread* o) {
  const double size = SizeOf(o->zr, o->zi);
  o->least = 2 * std::max(std::max(0.0, size - spread), o->least * step) * o->least;
  o->most = 2 * (size + spread) * o->most;
  const double zr = o->zr * o->zr - o->zi * o->zi + cr;
  o->zi = 2 * o->zr * o->zi + ci;
  o->zr = zr;
}

}  // namespace

double DeepOrbitStepInUlps(const DeepView& view, int columns, int rows, long bits) {
  if (!view.julia) return HUGE_VAL;
  const MpGrid g(view, columns, rows, bits);
  MpValue param(bits);
  param.Set(view.paramRe);
  const double cr = mpfr_get_d(param.v, MPFR_RNDN);
  param.Set(view.paramIm);
  const double ci = mpfr_get_d(param.v, MPFR_RNDN);
  const double step = mpfr_get_d(g.step.v, MPFR_RNDN);
  MpValue half(bits);
  mpfr_hypot(half.v, g.halfX.v, g.halfY.v, MPFR_RNDN);
  const double radius = mpfr_get_d(half.v, MPFR_RNDN);
  OrbitSpread o{mpfr_get_d(g.place.re.v, MPFR_RNDN), mpfr_get_d(g.place.im.v, MPFR_RNDN)};
  // z_n^2's parts are at most |z_n|^2; c's at most its larger part.
  const double cTop = std::max(std::abs(cr), std::abs(ci));
  double figure = HUGE_VAL;
  for (int n = 0; n < view.iterations; ++n) {
    const double spread = o.most * radius;
    const double reach = SizeOf(o.zr, o.zi) + spread;
    Advance(cr, ci, spread, step, &o);
    // The first iteration is DeepStepInUlps' own, on the picture's exact rectangle.
    if (n > 0) figure = std::min(figure, o.least * step / UlpOf(std::max(reach * reach, cTop)));
    if (o.zr * o.zr + o.zi * o.zi >= kDoubleBailout || o.most * radius >= kOrbitImageRadius) {
      return figure;
    }
  }
  return HUGE_VAL;
}
