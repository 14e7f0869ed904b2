#pragma once
#include <cstdint>
#include <string>

#include "engine/geometry.h"

// A view written as decimal text of any length: the centre, the real span of
// the picture and the parameter (Julia's constant, or Mandelbrot's start).
struct DeepView {
  std::string centerRe = "0";
  std::string centerIm = "0";
  std::string width = "4";
  std::string paramRe = "0";
  std::string paramIm = "0";
  int iterations = 200;
  bool julia = false;
  // Skip iterations by bilinear approximation; without it every one is stepped.
  bool bilinear = true;
  // Start every pixel past the iterations a series in its offset gives them all.
  bool series = true;
};

// The most bits of precision a view may need: a width of about 1e-300000.
constexpr long kMaxDeepPrecisionBits = 1L << 20;

// Whether text is a finite decimal: [+-]digits[.digits][e[+-]digits], at
// least one digit before the exponent.
bool IsDecimalText(const std::string& text);
// "RE,IM" into its two decimals; false when either is not one.
bool SplitDecimalPair(const std::string& text, std::string* re, std::string* im);

// The view of frame (1 to frames, frames >= 2) of a zoom from start to target
// (their centres and widths; the rest is start's), in `bits` of precision:
// the width changes by one factor from frame to frame, the centre moves in
// step with it, so the point both views show at one place stays put (a pure
// pan moves evenly). Frame 1 is start and the last target, their text as given.
DeepView DeepFrameView(const DeepView& start, const DeepView& target, std::uint32_t frame,
                       std::uint32_t frames, long bits);

// The bits of precision the view's pixels need on a picture `columns` wide,
// or 0 with *fault set: a width of zero or below, or one beyond
// kMaxDeepPrecisionBits.
long DeepPrecisionBits(const DeepView& view, int columns, std::string* fault);

// A view's corners on a columns x rows picture, each rounded once to double
// from xmin = re - W*s/2, ymin = im - H*s/2 (s = width / W) and the far edges
// W*s and H*s on: the corners the double loop takes for the same pixels.
PlaneRect DeepViewCorners(const DeepView& view, int columns, int rows, long bits);

// How far double precision is from losing the view's pixels: the pixel step
// in units in the last place of the largest value it is added to, for the
// points themselves and for the first iteration (where Julia's z^2 squeezes
// the pixels near 0 together); the smaller of the two. 0 when the step or a
// coordinate is beyond double's normal range.
double DeepStepInUlps(const DeepView& view, int columns, int rows, long bits);

// Julia's figure from the second iteration on, along the centre's orbit in
// double (meaningful where DeepStepInUlps is well above 1): the pixel step
// times d z_n / d z_0 at its smallest over the picture, in units in the last
// place of z_n^2 and c. Neighbours that round to one z stay one for good, and
// they collapse where z passes 0: at a deeper preimage of 0, as at 0 itself
// on the first iteration. Followed while the picture's image stays small or
// until the centre escapes; HUGE_VAL when the limit comes first (every pixel
// then keeps the centre's count) and for Mandelbrot, whose pixel's own c,
// added at every iteration, sets rounded neighbours a step apart again.
double DeepOrbitStepInUlps(const DeepView& view, int columns, int rows, long bits);
