#include "complex/deep_view.h"

// stdarg before mpfr.h declares mpfr_asprintf.
#include <cstdarg>
#include <cstdio>

#include <mpfr.h>

#include <algorithm>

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
