#pragma once
#include <cstddef>
#include <vector>

#include "complex/deep_delta.h"
#include "complex/deep_double_double.h"

// The first iterations of every pixel at once. While the picture's
// differences stay small against the reference, d_n is a polynomial in
// u = offset / radius (|u| <= 1 over the picture) that its first few terms
// give to far below a double's rounding: each pixel starts at iteration n
// from that polynomial instead of stepping from 0. The terms are kept in
// double-double, with a bound on what they leave out and on their rounding
// that enters the pixel's own error bound.
struct DeepSeriesOrbit {
  const double* zr;  // Z_m's double
  const double* zi;
  const double* restRe;  // what the double leaves out
  const double* restIm;
  std::size_t length;
  double referenceRounding;  // the reference's own rounding per step, relative to |Z|^2 + |c|
  double referenceConstant;  // |c|
};

// A pixel's difference at the series' end, and a bound on its error.
struct DeepSeriesStart {
  DoubleDelta d;
  double error;
};

struct DeepSeriesWideStart {
  DoubleDouble dr, di;
  double error;
};

class DeepSeries {
 public:
  DeepSeries() = default;
  // radiusExponent: the picture's offsets are at most 2^radiusExponent in
  // modulus. most: the series stops before this many iterations.
  DeepSeries(const DeepSeriesOrbit& orbit, int radiusExponent, bool julia, std::size_t most);

  // The iterations every pixel skips (0: none).
  std::size_t Skip() const { return skip_; }
  // d at the end of the skip for the pixel at offset u 2^radiusExponent.
  DeepSeriesStart At(double ur, double ui) const;
  // The same in double-double, for u in double-double.
  DeepSeriesWideStart WideAt(const DoubleDouble& ur, const DoubleDouble& ui) const;
  int RadiusExponent() const { return radiusExponent_; }
  std::size_t Bytes() const;

 private:
  // The bound on the dropped terms at |u|^(terms + 1) and the rounding.
  double StartError(double ur, double ui, double sum) const;

  std::vector<DoubleDouble> re_, im_;  // the terms' coefficients, u^1 first
  double tail_ = 0;
  double rounding_ = 0;
  std::size_t skip_ = 0;
  int radiusExponent_ = 0;
};
