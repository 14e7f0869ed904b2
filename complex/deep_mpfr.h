#pragma once
#include <mpfr.h>

#include <string>

#include "complex/deep_view.h"

// One MPFR value for its scope.
struct MpValue {
  mpfr_t v;
  explicit MpValue(long bits) { mpfr_init2(v, static_cast<mpfr_prec_t>(bits)); }
  ~MpValue() { mpfr_clear(v); }
  MpValue(const MpValue&) = delete;
  MpValue& operator=(const MpValue&) = delete;
  // text is a decimal already checked by IsDecimalText.
  void Set(const std::string& text) { mpfr_set_str(v, text.c_str(), 10, MPFR_RNDN); }
};

// A view's centre and width, read at one precision.
struct MpPlace {
  MpValue re, im, width;
  MpPlace(const DeepView& view, long bits) : re(bits), im(bits), width(bits) {
    re.Set(view.centerRe);
    im.Set(view.centerIm);
    width.Set(view.width);
  }
};
