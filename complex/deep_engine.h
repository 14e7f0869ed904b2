#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "complex/deep_bla.h"
#include "complex/deep_delta.h"
#include "complex/deep_double_double.h"
#include "complex/deep_series.h"
#include "complex/deep_view.h"

struct MpValue;

// Where a pixel's orbit passed the escape test: z at that iteration, in double.
struct DeepEscape {
  bool escaped = false;
  double re = 0;
  double im = 0;
};

// What a step of a pixel's walk returns while it goes on, and when its
// rounding could have decided its escape test.
constexpr int kGoOn = -3;
constexpr int kUncertain = -2;
constexpr double kDeepEscape = 4.0;
// Nearer 4 than this, |z|^2 >= 4 is decided from the reference's exact margin.
constexpr double kDeepBorderline = 1e-9;
// A few roundings of a double per step, with room: the rounding each step adds
// to a difference, relative to the terms it is computed from.
constexpr double kDeepRounding = 0x1p-50;
// An escape test is trusted only when |z|^2 is this many error bounds from 4.
constexpr double kDeepTrustedGap = 2.0;

// A pixel's walk along the reference: its difference, its place on the
// reference, its iterations (those skipped by bilinear steps also apart)
// and the estimate of its rounding.
template <typename Delta>
struct DeepWalk {
  Delta d;
  Delta dc;
  double dcSize = 0;
  std::size_t m = 0;
  int i = 0;
  int skipped = 0;
  double error = 0;
  bool escaped = false;  // d and m are then where the escape test passed
};

// The reference at one index as the vector lanes read it: Z and the radius of
// the single bilinear step from there (0 where none holds), in one load.
struct alignas(32) DeepOrbitEntry {
  double zr, zi, radius, unused;
};

// A pixel's walk with double-double differences: for the few pixels whose
// double differences could not be sure of their escape tests.
struct DeepWideWalk {
  DoubleDouble dr, di;
  DoubleDouble cr, ci;
  double dcSize = 0;
  std::size_t m = 0;
  int i = 0;
  double error = 0;
};

// What each reference value's double leaves out.
struct DeepOrbitRest {
  std::vector<double> re, im;
};

// Where a walk is, as the bilinear steps move it.
template <typename Delta>
struct DeepLinear {
  Delta d;
  std::size_t m;
  int i;
  double error;
};

// One reference orbit of a deep view, at its centre in multiple precision,
// kept in double; every pixel is iterated as its difference from it.
class DeepReference {
 public:
  // view must have passed DeepPrecisionBits for this picture's width.
  DeepReference(const DeepView& view, int columns, int rows, long bits);

  // The count of the pixel at (column, row) as the double loop would give it
  // in exact arithmetic: 1 when the start already escapes, maxIterations when
  // it never does; kStopped once running is clear.
  // stepped, when given, receives the iterations stepped one at a time (the
  // others were skipped by bilinear steps); escape, when given, z where the
  // pixel escaped (left as it is when it never did).
  int Count(int column, int row, const std::atomic<bool>* running, int* stepped = nullptr,
            DeepEscape* escape = nullptr) const;

  // The same count by iterating the pixel itself in full precision: what
  // Count falls back on for the few pixels whose differences, estimating
  // their rounding as they go, could no longer be sure of the escape test.
  int DirectCount(int column, int row, const std::atomic<bool>* running,
                  DeepEscape* escape = nullptr) const;
  // The same count from double-double differences with a bound on their
  // rounding: kUncertain where that bound could decide an escape test, and
  // for differences below a double's range. Much cheaper than DirectCount.
  int DoubleDoubleCount(int column, int row, const std::atomic<bool>* running,
                        DeepEscape* escape = nullptr) const;
  // What a pixel whose differences were uncertain gets: DoubleDoubleCount,
  // DirectCount where that is uncertain too.
  int FallbackCount(int column, int row, const std::atomic<bool>* running,
                    DeepEscape* escape = nullptr) const;

  // The counts of pixels (columns[k], rows[k]) as Count gives each, on
  // vector lanes where the processor has them; how many from the first are
  // done (fewer once running is clear).
  int CountRun(const int* columns, const int* rows, int count, int* counts,
               const std::atomic<bool>* running) const;
  // The same one pixel after another: the lanes' reference.
  int CountRunScalar(const int* columns, const int* rows, int count, int* counts,
                     const std::atomic<bool>* running) const;

  // The reference's iterations before it escaped, or the limit.
  std::size_t Length() const { return zr_.size(); }
  bool UsesScaledDeltas() const { return scaled_; }
  // The iterations every pixel starts past, from the series of its offset.
  std::size_t SeriesSkip() const { return series_.Skip(); }
  // The memory of the orbit and the approximation table.
  std::size_t Bytes() const;

 private:
  friend class DeepLaneOrbit;
  DoubleDelta Offset(int column, int row) const;
  DeepWalk<DoubleDelta> StartDouble(int column, int row) const;
  // One iteration of the walk, after the bilinear steps that hold: kGoOn, or the count.
  template <typename Delta>
  int Advance(DeepWalk<Delta>* w) const;
  template <typename Delta>
  int CountWith(DeepWalk<Delta> w, const std::atomic<bool>* running, int* stepped,
                DeepEscape* escape) const;
  // The shared start of every pixel, where the view allows it and it skips any.
  void StartSeries();
  // The largest modulus of a pixel's offset from the centre, in units of 2^halfStepExponent_.
  double OffsetRadius() const;

  DeepWideWalk StartWide(int column, int row) const;
  // One iteration of the double-double walk: kGoOn, the count or kUncertain.
  int WideStep(DeepWideWalk* w, DeepEscape* escape) const;
  int WideEscape(const DoubleDouble& xr, const DoubleDouble& xi, const DeepWideWalk& w,
                 DeepEscape* escape) const;
  // The pixel's offset from the centre at the view's precision.
  void PixelOffset(int column, int row, MpValue* re, MpValue* im) const;
  int IterateDirect(MpValue* zr, MpValue* zi, const MpValue& cr, const MpValue& ci,
                    const std::atomic<bool>* running, DeepEscape* escape) const;

  // The walk's place after the bilinear steps from there while one holds
  // (its error bound grown to match).
  template <typename Delta>
  DeepLinear<Delta> SkipLinear(DeepLinear<Delta> w, Delta dc) const;
  // |z|^2 - 4 for z = Z_m + d, from the reference's exact margin: for |z|^2
  // so near 4 that rounding would decide it. Scaled by 2^-e for a ScaledDelta.
  template <typename Delta>
  double EscapeMarginOf(const Delta& d, std::size_t m) const;
  // The processor and the differences suit the vector lanes.
  bool LanesRun() const;

  std::vector<double> zr_;
  std::vector<double> zi_;
  // |Z_m|^2 - 4 from the multiple-precision value.
  std::vector<double> margin_;
  // Empty where the differences are scaled.
  DeepOrbitRest rest_;
  BlaTable bla_;
  DeepSeries series_;
  // Only where the lanes run.
  std::vector<DeepOrbitEntry> lanes_;
  DeepView view_;
  long bits_ = 0;
  // The reference's rounding in a step, relative to |Z|^2 + |c|; and |c|.
  double referenceRounding_ = 0;
  double referenceConstant_ = 0;
  int columns_;
  int rows_;
  bool scaled_;
  // Half a pixel's step, as mantissa and binary exponent: offsets from the
  // centre are whole multiples of it.
  double halfStep_ = 0;
  std::int64_t halfStepExponent_ = 0;
};
