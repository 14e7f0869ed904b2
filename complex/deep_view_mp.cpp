#include "complex/deep_view.h"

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
  MpValue width(kProbeBits);
  MpValue re(kProbeBits);
  MpValue im(kProbeBits);
  width.Set(view.width);
  re.Set(view.centerRe);
  im.Set(view.centerIm);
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
