#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "complex/deep_engine.h"
#include "complex/deep_mpfr.h"
#include "complex/deep_view.h"
#include "complex/escape_time.h"
#include "deep_points.h"

namespace {

// The count of one point by direct iteration at the view's precision, with
// the double loop's escape test and counting.
int DirectCount(const DeepView& view, int columns, int rows, int column, int row, long bits) {
  MpValue step(bits);
  MpValue x(bits);
  MpValue y(bits);
  MpValue t(bits);
  step.Set(view.width);
  mpfr_div_ui(step.v, step.v, static_cast<unsigned long>(columns), MPFR_RNDN);
  // x = re - W s / 2 + c s, y = im - H s / 2 + (H - 2 - r) s.
  x.Set(view.centerRe);
  mpfr_mul_d(t.v, step.v, column - columns / 2.0, MPFR_RNDN);
  mpfr_add(x.v, x.v, t.v, MPFR_RNDN);
  y.Set(view.centerIm);
  mpfr_mul_d(t.v, step.v, (rows - 2 - row) - rows / 2.0, MPFR_RNDN);
  mpfr_add(y.v, y.v, t.v, MPFR_RNDN);
  MpValue pr(bits);
  MpValue pi(bits);
  pr.Set(view.paramRe);
  pi.Set(view.paramIm);
  MpValue zr(bits);
  MpValue zi(bits);
  MpValue cr(bits);
  MpValue ci(bits);
  mpfr_set(zr.v, view.julia ? x.v : pr.v, MPFR_RNDN);
  mpfr_set(zi.v, view.julia ? y.v : pi.v, MPFR_RNDN);
  mpfr_set(cr.v, view.julia ? pr.v : x.v, MPFR_RNDN);
  mpfr_set(ci.v, view.julia ? pi.v : y.v, MPFR_RNDN);
  MpValue r2(bits);
  MpValue i2(bits);
  for (int i = 1; i <= view.iterations; ++i) {
    mpfr_sqr(r2.v, zr.v, MPFR_RNDN);
    mpfr_sqr(i2.v, zi.v, MPFR_RNDN);
    mpfr_add(t.v, r2.v, i2.v, MPFR_RNDN);
    if (mpfr_cmp_ui(t.v, 4) >= 0) return i;
    mpfr_mul(t.v, zr.v, zi.v, MPFR_RNDN);
    mpfr_mul_2ui(t.v, t.v, 1, MPFR_RNDN);
    mpfr_add(zi.v, t.v, ci.v, MPFR_RNDN);
    mpfr_sub(zr.v, r2.v, i2.v, MPFR_RNDN);
    mpfr_add(zr.v, zr.v, cr.v, MPFR_RNDN);
  }
  return view.iterations;
}

struct DeepCase {
  const char* name;
  DeepView view;
  int columns;
  int rows;
  // Off where |z|^2 stays nearer 4 than a double-double can tell (the tip).
  bool doubleDoubleSettles = true;
};

DeepView Mandelbrot(const char* re, const char* im, const char* width, int iterations) {
  DeepView v;
  v.centerRe = re;
  v.centerIm = im;
  v.width = width;
  v.iterations = iterations;
  return v;
}

DeepView Julia(const char* re, const char* im, const char* width, const char* cRe, const char* cIm,
               int iterations) {
  DeepView v = Mandelbrot(re, im, width, iterations);
  v.julia = true;
  v.paramRe = cRe;
  v.paramIm = cIm;
  return v;
}

// Views near the boundary from double's end to far below a double's range.
// Iterations stay modest: the direct iteration of every pixel is the cost.
const DeepCase kCases[] = {
    {"seahorse 1e-14", Mandelbrot("-0.743643887037151", "0.131825904205330", "1e-14", 4000), 16,
     12},
    {"reference escapes", Mandelbrot("0.26", "0", "0.02", 1500), 24, 18},
    {"z0 moved",
     [] {
       DeepView v = Mandelbrot("-0.75", "0.1", "0.01", 500);
       v.paramRe = "0.001";
       v.paramIm = "-0.002";
       return v;
     }(),
     16, 12},
    {"i 1e-20", Mandelbrot("0", "1", "1e-20", 1000), 24, 18},
    {"M41 1e-50", Mandelbrot(kM41Re, kM41Im, "1e-50", 1000), 24, 18},
    {"tip -2 1e-100", Mandelbrot("-2", "0", "3e-100", 2000), 24, 18, false},
    {"M32 1e-100", Mandelbrot(kM32Re, kM32Im, "1e-100", 1000), 24, 18},
    {"M32 1e-300", Mandelbrot(kM32Re, kM32Im, "1e-300", 1500), 16, 12},
    {"Julia i 1e-20", Julia("0", "1", "1e-20", "0", "1", 3000), 24, 18},
    {"Julia M32 1e-300", Julia(kM32Re, kM32Im, "1e-300", kM32Re, kM32Im, 1500), 16, 12},
    {"Julia i 1e-1000", Julia("0", "1", "1e-1000", "0", "1", 3000), 12, 9},
    {"M32 1e-1000", Mandelbrot(kM32Re, kM32Im, "1e-1000", 3000), 12, 9},
    // Long lives near the boundary, far from the reference, where a double
    // difference alone loses a pixel's digits.
    {"seahorse 1e-14 20000", Mandelbrot("-0.743643887037151", "0.131825904205330", "1e-14", 20000),
     24, 18},
    // Above the neck at -0.75 the counts are about pi / im: some 50 000 here.
    {"neck 1e-7 100000", Mandelbrot("-0.75", "6e-5", "1e-7", 100000), 6, 4},
};

constexpr double kExactShare = 0.999;
// The double-double walk must settle most pixels, or the test shows little.
constexpr double kDoubleDoubleShare = 0.9;

// The engine with the series start and bilinear steps, with bilinear steps
// only, and stepping every iteration, against the direct counts.
TEST(DeepEngine, CountsMatchDirectIteration) {
  static const char* const kEngineNames[] = {" series", " bilinear", " stepped"};
  int seriesViews = 0;
  for (const DeepCase& test : kCases) {
    SCOPED_TRACE(test.name);
    std::string fault;
    const long bits = DeepPrecisionBits(test.view, test.columns, &fault);
    ASSERT_GT(bits, 0) << fault;
    DeepView bilinear = test.view;
    bilinear.series = false;
    DeepView stepped = bilinear;
    stepped.bilinear = false;
    const DeepReference engines[] = {{test.view, test.columns, test.rows, bits},
                                     {bilinear, test.columns, test.rows, bits},
                                     {stepped, test.columns, test.rows, bits}};
    if (engines[0].SeriesSkip() > 0) ++seriesViews;
    int exact[3] = {0, 0, 0};
    int settled = 0;
    int escaped = 0;
    int changes = 0;
    int previous = -1;
    std::ostringstream differing;
    for (int row = 0; row < test.rows; ++row) {
      for (int column = 0; column < test.columns; ++column) {
        const int direct = DirectCount(test.view, test.columns, test.rows, column, row, bits);
        for (int e = 0; e < 3; ++e) {
          const int deep = engines[e].Count(column, row, nullptr);
          if (deep == direct) {
            ++exact[e];
          } else {
            differing << kEngineNames[e] << " (" << column << "," << row << "): " << deep << " for "
                      << direct;
          }
          EXPECT_LE(std::abs(deep - direct), 1) << "pixel " << column << "," << row;
        }
        // The fallback's double-double walk, on every pixel: exact or uncertain.
        const int wide = engines[0].DoubleDoubleCount(column, row, nullptr);
        if (wide != kUncertain) {
          ++settled;
          EXPECT_EQ(wide, direct) << "double-double " << column << "," << row;
        }
        if (direct < test.view.iterations) ++escaped;
        if (direct != previous) ++changes;
        previous = direct;
      }
    }
    const int pixels = test.columns * test.rows;
    for (const int e : exact) {
      EXPECT_GE(e, kExactShare * pixels) << "differing pixels:" << differing.str();
    }
    if (!engines[0].UsesScaledDeltas() && test.doubleDoubleSettles) {
      EXPECT_GE(settled, kDoubleDoubleShare * pixels);
    }
    // A view of one count everywhere would prove nothing.
    EXPECT_GT(escaped, 0);
    EXPECT_GT(changes, pixels / 8);
  }
  // The series must start most views' pixels, or the table shows little of it.
  EXPECT_GE(seriesViews, 6);
}

// The full-precision count the engine falls back on maps pixels, starts and
// constants as the reference does: checked where both kinds of start differ from 0.
TEST(DeepEngine, FallbackCountIsTheDirectCount) {
  for (const DeepCase& test : kCases) {
    const std::string name = test.name;
    if (name != "z0 moved" && name != "Julia M32 1e-300" && name != "reference escapes") continue;
    SCOPED_TRACE(test.name);
    std::string fault;
    const long bits = DeepPrecisionBits(test.view, test.columns, &fault);
    const DeepReference reference(test.view, test.columns, test.rows, bits);
    for (int row = 0; row < test.rows; ++row) {
      for (int column = 0; column < test.columns; ++column) {
        EXPECT_EQ(reference.DirectCount(column, row, nullptr),
                  DirectCount(test.view, test.columns, test.rows, column, row, bits))
            << column << "," << row;
      }
    }
  }
}

// Windows of the seahorse valley at 1e-15, 1024 x 768, 5000 iterations, around
// pixels whose double differences are uncertain: their chaotic tails after
// leaving the reference carry its own rounding, which a double-double walk
// must count in its bound. Every pixel the walk settles is the direct count,
// and z where it escaped the direct one.
constexpr int kSeahorseColumns = 1024;
constexpr int kSeahorseRows = 768;
DeepView Seahorse1e15() {
  return Mandelbrot("-0.743643887037151", "0.131825904205330", "1e-15", 5000);
}

TEST(DeepEngine, DoubleDoubleWalkSettlesChaoticTails) {
  const DeepView view = Seahorse1e15();
  constexpr int kColumns = kSeahorseColumns;
  constexpr int kRows = kSeahorseRows;
  std::string fault;
  const long bits = DeepPrecisionBits(view, kColumns, &fault);
  const DeepReference reference(view, kColumns, kRows, bits);
  struct Window {
    int left, top;
  };
  int settled = 0;
  int sureOfZ = 0;
  int pixels = 0;
  for (const Window w : {Window{296, 380}, Window{872, 10}, Window{762, 243}}) {
    for (int row = w.top; row < w.top + 6; ++row) {
      for (int column = w.left; column < w.left + 8; ++column) {
        const int wide = reference.DoubleDoubleCount(column, row, nullptr);
        ++pixels;
        if (wide == kUncertain) continue;
        ++settled;
        EXPECT_EQ(wide, DirectCount(view, kColumns, kRows, column, row, bits))
            << column << "," << row;
        // z where it escaped, to the bit as the full-precision count gives it,
        // where the walk is sure of that too (much rarer).
        DeepEscape wideAt;
        if (reference.DoubleDoubleCount(column, row, nullptr, &wideAt) == kUncertain) continue;
        ++sureOfZ;
        DeepEscape directAt;
        reference.DirectCount(column, row, nullptr, &directAt);
        EXPECT_EQ(wideAt.escaped, directAt.escaped) << column << "," << row;
        EXPECT_EQ(wideAt.re, directAt.re) << column << "," << row;
        EXPECT_EQ(wideAt.im, directAt.im) << column << "," << row;
      }
    }
  }
  EXPECT_GE(settled, kDoubleDoubleShare * pixels);
  EXPECT_GT(sureOfZ, 0);
}

// The same picture: its first pixel escapes at 3065, and the series starts
// every pixel past 2900. Where the series is least sure (the corners, the
// edges) and about the centre the pixels still get the direct counts.
TEST(DeepEngine, SeriesStartsTheSeahorseNearItsFirstEscape) {
  const DeepView view = Seahorse1e15();
  std::string fault;
  const long bits = DeepPrecisionBits(view, kSeahorseColumns, &fault);
  const DeepReference reference(view, kSeahorseColumns, kSeahorseRows, bits);
  const std::size_t skip = reference.SeriesSkip();
  EXPECT_GE(skip, 2900U);
  constexpr int kLast = kSeahorseColumns - 1;
  constexpr int kBottom = kSeahorseRows - 1;
  std::vector<std::pair<int, int>> pixels = {{0, 0},   {kLast, 0}, {0, kBottom}, {kLast, kBottom},
                                             {512, 0}, {0, 384},   {kLast, 384}, {512, kBottom}};
  for (int row = 381; row < 387; ++row) {
    for (int column = 508; column < 516; ++column) pixels.emplace_back(column, row);
  }
  for (const auto& [column, row] : pixels) {
    int stepped = 0;
    const int count = reference.Count(column, row, nullptr, &stepped);
    EXPECT_EQ(count, DirectCount(view, kSeahorseColumns, kSeahorseRows, column, row, bits))
        << column << "," << row;
    EXPECT_LE(stepped, count - static_cast<int>(skip)) << column << "," << row;
  }
}

// A run of pixels on the vector lanes gives each pixel the count the scalar
// walk gives it: every table view, with and without bilinear steps.
TEST(DeepEngine, LanesGiveTheScalarCounts) {
  for (const DeepCase& test : kCases) {
    for (const bool bilinear : {true, false}) {
      SCOPED_TRACE(std::string(test.name) + (bilinear ? " bilinear" : " stepped"));
      DeepView view = test.view;
      view.bilinear = bilinear;
      std::string fault;
      const long bits = DeepPrecisionBits(view, test.columns, &fault);
      const DeepReference reference(view, test.columns, test.rows, bits);
      std::vector<int> columns;
      std::vector<int> rows;
      for (int row = 0; row < test.rows; ++row) {
        for (int column = 0; column < test.columns; ++column) {
          columns.push_back(column);
          rows.push_back(row);
        }
      }
      const int count = static_cast<int>(columns.size());
      std::vector<int> lanes(columns.size(), 0);
      ASSERT_EQ(reference.CountRun(columns.data(), rows.data(), count, lanes.data(), nullptr),
                count);
      for (int k = 0; k < count; ++k) {
        EXPECT_EQ(lanes[k], reference.Count(columns[k], rows[k], nullptr))
            << columns[k] << "," << rows[k];
      }
    }
  }
}

// Inside a minibrot at 1e-300 every pixel runs the whole limit: the bilinear
// steps must skip nearly all of it and still never let a pixel escape.
TEST(DeepEngine, BilinearStepsKeepAMinibrotsInterior) {
  // The nucleus of period 3, moved off it by 1e-280 so that its cycle's small value is not 0.
  DeepView view = Mandelbrot(kPeriod3Re, "0", "1e-300", 200000);
  std::string fault;
  const long bits = DeepPrecisionBits(view, 8, &fault);
  const DeepReference reference(view, 8, 6, bits);
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 8; ++column) {
      int stepped = 0;
      EXPECT_EQ(reference.Count(column, row, nullptr, &stepped), view.iterations)
          << column << "," << row;
      EXPECT_LT(stepped, view.iterations / 100) << column << "," << row;
    }
  }
  EXPECT_EQ(reference.Length(), static_cast<std::size_t>(view.iterations));
}

TEST(DeepEngine, DecimalText) {
  for (const char* good : {"0", "-1.5", "+.5", "2.5e-700", "1E+3", "12345678901234567890.1"}) {
    EXPECT_TRUE(IsDecimalText(good)) << good;
  }
  for (const char* bad :
       {"", "-", ".", "1e", "1e+", "nan", "inf", "0x10", "1.2.3", " 1", "1 ", "1,2", "@nan@"}) {
    EXPECT_FALSE(IsDecimalText(bad)) << bad;
  }
  std::string re;
  std::string im;
  EXPECT_TRUE(SplitDecimalPair("-0.75,1e-3", &re, &im));
  EXPECT_EQ(re, "-0.75");
  EXPECT_EQ(im, "1e-3");
  EXPECT_FALSE(SplitDecimalPair("1", &re, &im));
  EXPECT_FALSE(SplitDecimalPair("1,2,3", &re, &im));
}

TEST(DeepEngine, PrecisionFollowsWidthAndRefusesWhatItCannotHold) {
  DeepView view;
  std::string fault;
  view.width = "1e-1000";
  const long deep = DeepPrecisionBits(view, 100, &fault);
  view.width = "1e-10";
  const long shallow = DeepPrecisionBits(view, 100, &fault);
  // 1e-1000 / 100 is about 2^-3329.
  EXPECT_GT(deep, 3329);
  EXPECT_LT(shallow, deep);
  struct Refused {
    const char* width;
    const char* message;
  };
  for (const Refused& r : {Refused{"0", "above zero"}, Refused{"-1e-5", "above zero"},
                           Refused{"1e-400000", "bits of precision"},
                           Refused{"1e-99999999999999999999", "below the range"}}) {
    view.width = r.width;
    fault.clear();
    EXPECT_EQ(DeepPrecisionBits(view, 100, &fault), 0) << r.width;
    EXPECT_NE(fault.find(r.message), std::string::npos) << r.width << ": " << fault;
  }
}

// Julia views that pass the points' and the first iteration's figure, some
// squeezed further on (preimages of 0 under z^2 + i, which double draws in
// one or two colours at this width), some not.
TEST(DeepEngine, OrbitFigureFindsTheSqueezeOfADeeperPreimageOfZero) {
  constexpr double kDrawsInDouble = 256;  // the renderer's threshold
  struct Case {
    const char* name;
    DeepView view;
    int columns;
    int rows;
    bool squeezed;
  };
  const Case cases[] = {
      {"z2 = 0",
       Julia("1.130235782084676576945179058118892566115",
             "-0.755199405400992747582319549583560600264", "1e-9", "0", "1", 5000),
       64, 48, true},
      {"z3 = 0",
       Julia("1.268435242439528220864989971482844211302",
             "-0.6918758430368472964910803246312925910462", "1e-9", "0", "1", 5000),
       64, 48, true},
      // A repelling 2-cycle (-1+i, -i) moves the pixels apart.
      {"c = i at -1+i", Julia("-1", "1", "1e-10", "0", "1", 5000), 1024, 768, false},
      // In the basin of 0's own 2-cycle every pixel keeps the limit count.
      {"c = -1 at -1", Julia("-1", "0", "1e-9", "-1", "0", 5000), 64, 48, false},
  };
  for (const Case& c : cases) {
    std::string fault;
    const long bits = DeepPrecisionBits(c.view, c.columns, &fault);
    EXPECT_GE(DeepStepInUlps(c.view, c.columns, c.rows, bits), kDrawsInDouble) << c.name;
    const double orbit = DeepOrbitStepInUlps(c.view, c.columns, c.rows, bits);
    EXPECT_EQ(orbit < kDrawsInDouble, c.squeezed) << c.name << ": " << orbit;
  }
}

// The renderer's workers call MPFR at once: its flags and exponent range must
// be each thread's own (a cross-built MPFR leaves them shared unless told).
TEST(DeepEngine, MpfrStateIsEachThreadsOwn) {
  EXPECT_TRUE(mpfr_buildopt_tls_p());
  mpfr_clear_flags();
  const mpfr_exp_t emin = mpfr_get_emin();
  std::thread other([] {
    mpfr_set_inexflag();
    mpfr_set_emin(-100);
  });
  other.join();
  EXPECT_FALSE(mpfr_inexflag_p());
  EXPECT_EQ(mpfr_get_emin(), emin);
  mpfr_set_emin(emin);
}

}  // namespace
