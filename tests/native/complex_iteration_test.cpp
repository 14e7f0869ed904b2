#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "complex/complex_fractal.h"
#include "complex/complex_parameter_text.h"
#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"
#include "complex/trap_proof.h"

namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

struct PointCase {
  double zr, zi, cr, ci;
  int maxIterations;
  int doubleCount;
  int q28Count;
};

// Expected counts come from a separate model of both arithmetics (Python
// floats for double, unbounded integers reduced mod 2^64 for Q28).
const PointCase kPoints[] = {
    {0, 0, 0, 0, 200, 200, 200},  // inside: never escapes
    {0, 0, -2.1, 0, 200, 2, 2},   // z = -2.1 after one step, |z|^2 = 4.41
    {0, 0, -2.1, 0, 2, 2, 2},     // escape seen in the last allowed iteration
    {2, 0, 0, 0, 200, 1, 1},      // |z|^2 = 4 exactly at the start
    {3, 0, 0, 0, 200, 1, 1},
    {0, 0, -1, 0, 200, 200, 200},  // period two
    {0, 0, 1, 1, 200, 3, 3},
    {0, 0, -0.75, 0.1, 200, 34, 34},
    {1.9, 0.5, 0, 0, 200, 2, 2},
    {0.5, 0.5, -0.7, 0.3, 200, 5, 5},
    // Near the boundary the truncated squares of Q28 change the count.
    {0, 0, -0.7454, 0.1130, 200, 200, 176},
    {0, 0, -0.22073473796138376, 0.731313478890147, 200, 180, 179},
    {0, 0, 0.40550767721359904, 0.22067899915254086, 200, 77, 78},
    // Saturated to INT64_MAX, the start value squares to 1 (mod 2^64) >> 28 = 0
    // and does not escape in Q28, while the double escapes at once.
    {1e300, 0, 0, 0, 200, 1, 200},
};

}  // namespace

TEST(complex_iteration, counts_in_double_and_q28) {
  for (const PointCase& p : kPoints) {
    SCOPED_TRACE(testing::Message() << p.zr << "," << p.zi << " c=" << p.cr << "," << p.ci
                                    << " max=" << p.maxIterations);
    EXPECT_EQ(IterateDouble(p.zr, p.zi, p.cr, p.ci, p.maxIterations), p.doubleCount);
    EXPECT_EQ(IterateQ28(ToQ28(p.zr), ToQ28(p.zi), ToQ28(p.cr), ToQ28(p.ci), p.maxIterations),
              p.q28Count);
  }
}

TEST(complex_iteration, zero_limit_returns_zero_without_iterating) {
  EXPECT_EQ(IterateDouble(5, 5, 0, 0, 0), 0);
  EXPECT_EQ(IterateQ28(ToQ28(5.0), 0, 0, 0, 0), 0);
}

TEST(complex_iteration, q28_conversion_truncates_and_saturates) {
  const double largestBelow2To35 = std::nextafter(34359738368.0, 0.0);
  struct Case {
    double value;
    std::int64_t expected;
  } const cases[] = {
      {0.0, 0},
      {1.0, std::int64_t{1} << 28},
      {4.0, std::int64_t{1} << 30},
      {-1.5, -402653184},
      {3.0 / 536870912.0, 1},    // 1.5 units: toward zero
      {-3.0 / 536870912.0, -1},  // -1.5 units: toward zero
      {1.0 / 536870912.0, 0},
      {largestBelow2To35, kMax64 - 1023},  // 2^63 - 2^10 still fits
      {34359738368.0, kMax64},             // 2^35 saturates
      {-34359738368.0, kMin64},            // -2^35 is exactly the smallest value
      {-1e300, kMin64},
      {std::numeric_limits<double>::infinity(), kMax64},
      {-std::numeric_limits<double>::infinity(), kMin64},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ToQ28(c.value), c.expected);
  }
}

TEST(complex_iteration, q28_products_wrap_without_undefined_behaviour) {
  // Products of saturated values overflow 64 bits; the sanitizer build checks
  // that this stays defined. Counts from the same separate model.
  EXPECT_EQ(IterateQ28(kMin64, kMin64, kMax64, kMin64, 50), 4);
  EXPECT_EQ(IterateQ28(kMin64, 0, 0, 0, 50), 50);  // INT64_MIN squared is 0 mod 2^64
  EXPECT_EQ(IterateQ28(std::int64_t{1} << 62, std::int64_t{1} << 62, 0, 0, 50), 50);
  // zr*zr wraps to a negative square: only the unsigned reading of the sum escapes.
  const std::int64_t big = std::int64_t{3037000499};  // its square is just below 2^63
  EXPECT_EQ(IterateQ28(big * 2, 0, 0, 0, 50), 1);
}

TEST(complex_iteration, julia_with_c_zero_is_the_unit_disc) {
  EXPECT_EQ(IterateDouble(0.5, 0.5, 0, 0, 300), 300);
  EXPECT_EQ(IterateDouble(0.99, 0, 0, 0, 300), 300);
  EXPECT_EQ(IterateDouble(-0.7, 0.7, 0, 0, 300), 300);
  const int justOutside = IterateDouble(1.01, 0, 0, 0, 300);
  const int further = IterateDouble(1.5, 0, 0, 0, 300);
  EXPECT_LT(justOutside, 300);
  EXPECT_GT(justOutside, further);  // counts grow toward the edge
}

TEST(complex_shading, lighten_and_darken_cap_each_byte) {
  struct Case {
    Colorref color;
    unsigned amount;
    Colorref lighter;
    Colorref darker;
  } const cases[] = {
      {MakeRgb(10, 100, 200), 100, MakeRgb(110, 200, 255), MakeRgb(0, 0, 100)},
      {MakeRgb(0, 0, 252), 0, MakeRgb(0, 0, 252), MakeRgb(0, 0, 252)},
      {MakeRgb(255, 255, 255), 255, MakeRgb(255, 255, 255), MakeRgb(0, 0, 0)},
      {MakeRgb(155, 156, 154), 100, MakeRgb(255, 255, 254), MakeRgb(55, 56, 54)},
      {0xFF000000u | MakeRgb(1, 2, 3), 1, MakeRgb(2, 3, 4), MakeRgb(0, 1, 2)},  // top byte dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color << " by " << std::dec << c.amount);
    EXPECT_EQ(Lighten(c.color, c.amount), c.lighter);
    EXPECT_EQ(Darken(c.color, c.amount), c.darker);
  }
}

TEST(complex_parameter_text, formats_corners_fixed_and_parameters_short) {
  ComplexParameters p;
  p.corners.xmin = -2.1;
  p.corners.ymin = -1.7158333333333333;
  p.corners.xmax = 1.0;
  p.corners.ymax = 0.0000004;
  p.maxIterations = 200;
  p.real0 = -0.7;
  p.imag0 = 1e-7;
  p.integerAlgorithm = 1;
  p.method = 2;
  p.reliefAmount = 100;
  EXPECT_EQ(FormatComplexParameterText(p),
            L"-2.100000,-1.715833,1.000000,0.000000,200,-0.7,1e-07,1,2,100");
  p.corners.xmax = 123456789.0;
  p.real0 = 1234567.0;
  EXPECT_EQ(FormatComplexParameterText(p),
            L"-2.100000,-1.715833,123456789.000000,0.000000,200,1.23457e+06,1e-07,1,2,100");
}

TEST(complex_parameter_text, parses_the_ten_fields) {
  ComplexParameters p;
  ASSERT_TRUE(ParseComplexParameterText(L"-2.5,-1.25,1.5e0,2,350,0.125,-3e-2,0,2,300", &p));
  EXPECT_EQ(p.corners.xmin, -2.5);
  EXPECT_EQ(p.corners.ymin, -1.25);
  EXPECT_EQ(p.corners.xmax, 1.5);
  EXPECT_EQ(p.corners.ymax, 2.0);
  EXPECT_EQ(p.maxIterations, 350);
  EXPECT_EQ(p.real0, 0.125);
  EXPECT_EQ(p.imag0, -0.03);
  EXPECT_EQ(p.integerAlgorithm, 0);
  EXPECT_EQ(p.method, 2);
  EXPECT_EQ(p.reliefAmount, 300);  // reduced to 8 bits by the fractal, not here
}

TEST(complex_parameter_text, accepts_finite_decimals_as_scanf_reads_them_and_nothing_else) {
  struct Case {
    const wchar_t* text;
    bool accepted;
  } const cases[] = {
      {L"1,2,3,4,5,6,7,8,9,10", true},
      {L" 1,\t2, 3,\n4, 5, 6, 7, 8, 9, 10", true},    // conversions skip white space
      {L"1,2,3,4,5,6,7,8,9,10 trailing text", true},  // as sscanf, the rest is ignored
      {L"1,2,3,4,5,6,7,8,9,10,11", true},
      {L"1,2,3,4,+5,6,7,-8,9,10", true},
      // A non-finite number makes the text not apply: its picture would be black.
      {L"1,2,3,4,5,inf,nan,8,9,10", false},
      {L"nan,-1,1,1,200,0,0,1,1,100", false},
      {L"-1,-1,1e999,1,200,0,0,1,1,100", false},
      {L"-1,-1,1,1,200,0,-INFINITY,1,1,100", false},
      {L"0x1p3,-1,1,1,200,0,0,1,1,100", false},  // decimals only, alike everywhere
      {L"1,2,3,4,5,6,7,8,9", false},             // nine fields
      {L"1,2,3,4,5,6,7,8,9,", false},
      {L"", false},
      {L"1 ,2,3,4,5,6,7,8,9,10", false},  // a literal comma does not skip spaces
      {L"1;2;3;4;5;6;7;8;9;10", false},
      {L"1,2,3,4,5.5,6,7,8,9,10", false},   // %d stops at '.', then no comma
      {L"1,2,3,4,0x10,6,7,8,9,10", false},  // %d reads 0, then 'x'
      {L"1,2,3,4,-,6,7,8,9,10", false},
      {L"1,2,3,4,5,6,7,8,9,99999999999999999999", false},  // does not fit an int
      {L"1,2,3,4,2147483648,6,7,8,9,10", false},
      {L"1,2,3,4,-2147483648,6,7,8,9,10", true},
      {L"1,2,3,4,5,6,7,8,9,\x0661", false},  // a non-ASCII digit
      {L"1,2,3,\x00e9,5,6,7,8,9,10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text #" << (&c - cases));
    ComplexParameters p;
    p.method = -77;
    EXPECT_EQ(ParseComplexParameterText(c.text, &p), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(p.method, -77);  // untouched on failure
    }
  }
  std::wstring withNul = L"1,2,3,4,5,6,7,8,9,10";
  withNul[3] = L'\0';
  ComplexParameters p;
  EXPECT_FALSE(ParseComplexParameterText(withNul, &p));
}

TEST(complex_parameter_text, round_trip_keeps_six_decimals_of_the_view) {
  ComplexParameters p;
  p.corners.xmin = -0.7436438870371587;
  p.corners.ymin = 0.1318259042053120;
  p.corners.xmax = -0.74364388;  // less than 1e-6 wide
  p.corners.ymax = 0.13182591;
  p.maxIterations = 2000;
  p.real0 = 0.1234567;
  p.imag0 = -2.5e-9;
  p.integerAlgorithm = 0;
  p.method = 1;
  p.reliefAmount = 7;
  ComplexParameters back;
  ASSERT_TRUE(ParseComplexParameterText(FormatComplexParameterText(p), &back));
  EXPECT_EQ(back.corners.xmin, -0.743644);
  EXPECT_EQ(back.corners.xmax, -0.743644);  // the narrow view collapses
  EXPECT_EQ(back.corners.ymin, 0.131826);
  EXPECT_EQ(back.real0, 0.123457);  // six significant digits
  EXPECT_EQ(back.imag0, -2.5e-9);
  EXPECT_EQ(back.maxIterations, 2000);
  EXPECT_EQ(back.method, 1);
  EXPECT_EQ(back.reliefAmount, 7);
}

// c = -1.8 on the real axis: a bounded orbit that neither escapes nor repeats
// within billions of iterations, in double and in Q28 alike.
constexpr double kRestlessC = -1.8;
constexpr int kLargestLimit = 2147483647;

TEST(complex_iteration, a_stop_cuts_a_point_short_and_spares_a_finished_one) {
  std::atomic<bool> running{false};
  EXPECT_EQ(IterateDouble(0, 0, kRestlessC, 0, kLargestLimit, &running), kStopped);
  EXPECT_EQ(IterateQ28(0, 0, ToQ28(kRestlessC), 0, kLargestLimit, &running), kStopped);
  // A point that is done before the first stop test keeps its count.
  EXPECT_EQ(IterateDouble(0, 0, kRestlessC, 0, 1000, &running), 1000);
  EXPECT_EQ(IterateDouble(0, 0, 1.0, 0, kLargestLimit, &running), 3);
  // Without a flag nothing stops it.
  EXPECT_EQ(IterateDouble(0, 0, kRestlessC, 0, 3 * kStopTestInterval), 3 * kStopTestInterval);
}

// An orbit that comes back bit for bit counts maxIterations at once, in both
// algorithms: a stop flag that is already clear never gets a chance.
TEST(complex_iteration, an_exact_cycle_ends_the_point_at_the_limit) {
  std::atomic<bool> running{false};
  for (double c : {0.0, -1.0, -0.1, -1.77, -0.5}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(IterateDouble(0, 0, c, 0.0, kLargestLimit, &running), kLargestLimit);
    EXPECT_EQ(IterateQ28(0, 0, ToQ28(c), 0, kLargestLimit, &running), kLargestLimit);
  }
}

namespace {
// A repeatable stream of numbers spread evenly over [lo, hi).
struct Uniform {
  std::uint64_t seed;
  double operator()(double lo, double hi) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return lo + (hi - lo) * static_cast<double>(seed >> 11) / 9007199254740992.0;
  }
};

// One step as every kernel forms it.
void Step(double& zr, double& zi, double cr, double ci) {
  const double zr2 = zr * zr;
  const double zi2 = zi * zi;
  zi = (zi * zr) * 2.0 + ci;
  zr = zr2 - zi2 + cr;
}

struct Escaper {
  double cr, ci;
};
// Orbits that linger near a cycle and then escape: just outside the cusp, in
// the necks between the bulbs; the last four stay near cycles of five to
// seven steps for thousands of steps.
const Escaper kEscapers[] = {
    {0.25 + 1e-3, 0.0},    {0.25 + 1e-5, 0.0},   {0.25 + 1e-7, 0.0},  {-0.75, 1e-3},
    {-0.75, 1e-5},         {-1.25, 1e-4},        {0.26, 1e-6},        {0.2505, 0.0},
    {-0.75, 3e-6},         {0.4, 0.3},           {-0.75, 0.1},        {-0.097844, 0.876156},
    {-0.635741, 0.408347}, {0.400285, 0.346900}, {0.443874, 0.372081}};

void ExpectEscapersNeverTrapped() {
  for (const Escaper& e : kEscapers) {
    double zr = 0.0, zi = 0.0;
    int n = 0;
    for (; n < 10000000 && zr * zr + zi * zi < 4.0; ++n) {
      ASSERT_FALSE(OrbitTrapped(zr, zi, e.cr, e.ci)) << e.cr << " " << e.ci << " step " << n;
      Step(zr, zi, e.cr, e.ci);
    }
    ASSERT_LT(n, 10000000) << "the case must escape: " << e.cr << " " << e.ci;
  }
}

void ExpectSettledOrbitsTrapped() {
  struct Settled {
    double cr, ci;
    int period;
  };
  const Settled settled[] = {{-0.1, 0.0, 1},       {0.2, 0.3, 1},        {-1.0, 0.0, 2},
                             {-0.1226, 0.7449, 3}, {-1.3107, 0.0, 4},    {-0.5043, 0.5627, 5},
                             {-1.7728, 0.0, 6},    {-0.6216, 0.4252, 7}, {-1.3815, 0.0, 8}};
  for (const Settled& s : settled) {
    double zr = 0.0, zi = 0.0;
    for (int n = 0; n < 1000; ++n) Step(zr, zi, s.cr, s.ci);
    EXPECT_TRUE(OrbitTrapped(zr, zi, s.cr, s.ci)) << s.cr << " period " << s.period;
    // Asked for shorter cycles only, it looks no further.
    EXPECT_FALSE(OrbitTrapped(zr, zi, s.cr, s.ci, s.period - 1)) << s.cr << " period " << s.period;
  }
  // Past the doubling of the bulb of period three, the cycle of six steps
  // comes back near itself after three: proven from every value of it, the
  // one where three steps do not pass too.
  {
    const double cr = -1.769;
    double zr = 0.0, zi = 0.0;
    for (int n = 0; n < 1000; ++n) Step(zr, zi, cr, 0.0);
    for (int n = 0; n < 6; ++n, Step(zr, zi, cr, 0.0)) {
      EXPECT_TRUE(OrbitTrapped(zr, zi, cr, 0.0)) << "step " << n;
    }
  }
  // On the main cardioid's edge a quarter turn round, the fixed point's
  // multiplier is 0.995i: after 1500 steps the orbit is still about 1e-4
  // from it, turning a quarter round at each step.
  {
    const double cr = 0.24750625;
    const double ci = 0.4975;
    double zr = 0.0, zi = 0.0;
    for (int n = 0; n < 1500; ++n) Step(zr, zi, cr, ci);
    EXPECT_TRUE(OrbitTrapped(zr, zi, cr, ci));
  }
}

// Random c near the boundary: whatever is taken for trapped stays bounded
// for a long run of steps more.
void ExpectRandomTrappedOrbitsBounded() {
  Uniform uniform{7};
  int trapped = 0;
  for (int k = 0; k < 4000; ++k) {
    const double cr = uniform(-2.0, 0.5);
    const double ci = uniform(0.0, 1.2);
    double zr = 0.0, zi = 0.0;
    for (int n = 1; n <= 512 && zr * zr + zi * zi < 4.0; ++n) {
      Step(zr, zi, cr, ci);
      if (n % 64 != 0 || !OrbitTrapped(zr, zi, cr, ci)) continue;
      ++trapped;
      for (int m = 0; m < 20000; ++m) {
        ASSERT_LT(zr * zr + zi * zi, 4.0) << cr << " " << ci;
        Step(zr, zi, cr, ci);
      }
      break;
    }
  }
  EXPECT_GT(trapped, 400);  // the region holds a good part of the set's interior
}
}  // namespace

// A trapped orbit must never escape. Orbits that linger near a cycle and then
// escape (just outside the cusp, in the necks between the bulbs) are the hard
// cases: not one of their values may be taken for trapped. Orbits settled on
// attracting cycles of one to eight steps are, and so is an orbit still
// spiralling slowly in to its cycle.
TEST(complex_iteration, orbit_trapped_only_where_it_never_escapes) {
  ASSERT_NO_FATAL_FAILURE(ExpectEscapersNeverTrapped());
  ExpectSettledOrbitsTrapped();
  ExpectRandomTrappedOrbitsBounded();
}

// The cycles known in the main cardioid (one step) and in the disc of period
// two, tried without waiting for the orbit to come back near itself: never
// for an orbit that escapes, whichever cycle is asked for; soon after the
// start well inside; on the cardioid's edge once the orbit is near enough.
TEST(complex_iteration, cycle_trapped_only_where_it_never_escapes) {
  for (const Escaper& e : kEscapers) {
    double zr = 0.0, zi = 0.0;
    for (int n = 0; n < 10000000 && zr * zr + zi * zi < 4.0; ++n) {
      for (int period : {1, 2}) {
        ASSERT_FALSE(CycleTrapped(zr, zi, e.cr, e.ci, period))
            << e.cr << " " << e.ci << " step " << n << " period " << period;
      }
      Step(zr, zi, e.cr, e.ci);
    }
  }
  struct Inside {
    double cr, ci;
    int period;
    int steps;  // before the proof passes
  };
  // Multipliers 0.18, 0.73, 0, 0.57, 0.89 and 0.995.
  const Inside inside[] = {{-0.1, 0.0, 1, 16}, {0.2, 0.3, 1, 16},   {-1.0, 0.0, 2, 16},
                           {-1.1, 0.1, 2, 16}, {-0.8, 0.1, 2, 200}, {0.24750625, 0.4975, 1, 1500}};
  for (const Inside& p : inside) {
    double zr = 0.0, zi = 0.0;
    for (int n = 0; n < p.steps; ++n) Step(zr, zi, p.cr, p.ci);
    EXPECT_TRUE(CycleTrapped(zr, zi, p.cr, p.ci, p.period)) << p.cr << " " << p.ci;
  }
  // Only cycles the proof is built for.
  EXPECT_FALSE(CycleTrapped(0.0, 0.0, -0.1, 0.0, 0));
  EXPECT_FALSE(CycleTrapped(0.0, 0.0, -0.1, 0.0, kTrapPeriods + 1));
}

namespace {
// IterateQ28's step, on values small enough that nothing wraps.
void StepQ28(std::int64_t& zr, std::int64_t& zi, std::int64_t cr, std::int64_t ci) {
  const std::int64_t zr2 = (zr * zr) >> kQ28FractionBits;
  const std::int64_t zi2 = (zi * zi) >> kQ28FractionBits;
  zi = ((zr * zi) >> (kQ28FractionBits - 1)) + ci;
  zr = cr - zi2 + zr2;
}
bool EscapesQ28(std::int64_t zr, std::int64_t zi) {
  return ((zr * zr) >> kQ28FractionBits) + ((zi * zi) >> kQ28FractionBits) >= std::int64_t{1} << 30;
}

std::vector<Escaper> Q28Escapers() {
  std::vector<Escaper> escapers;
  for (const Escaper& e : kEscapers) {
    // These two are caught on a cycle in Q28.
    if (e.cr != -0.75 || (e.ci != 1e-5 && e.ci != 3e-6)) escapers.push_back(e);
  }
  escapers.push_back({67267770 / kQ28One, 7744 / kQ28One});
  escapers.push_back({67340010 / kQ28One, 13595 / kQ28One});
  return escapers;
}

void ExpectQ28EscapersNeverTrapped() {
  for (const Escaper& e : Q28Escapers()) {
    const std::int64_t cr = ToQ28(e.cr), ci = ToQ28(e.ci);
    std::int64_t zr = 0, zi = 0;
    int n = 0;
    for (; n < 1000000 && !EscapesQ28(zr, zi); ++n) {
      ASSERT_FALSE(OrbitTrappedQ28(zr, zi, cr, ci, kTrapPeriods))
          << e.cr << " " << e.ci << " " << n;
      ASSERT_FALSE(SettledQ28(zr, zi, cr, ci)) << e.cr << " " << e.ci << " step " << n;
      StepQ28(zr, zi, cr, ci);
    }
    ASSERT_LT(n, 1000000) << "the case must escape: " << e.cr << " " << e.ci;
  }
}

void ExpectQ28SettledOrbitsTrapped() {
  struct Settled {
    double cr, ci;
    int period;
    bool known;  // in the cardioid or the disc of period two
  };
  const Settled settled[] = {{-0.1, 0.0, 1, true},     {0.2, 0.3, 1, true},
                             {-1.0, 0.0, 2, true},     {-0.1226, 0.7449, 3, false},
                             {-1.3107, 0.0, 4, false}, {-0.6216, 0.4252, 7, false}};
  for (const Settled& s : settled) {
    const std::int64_t cr = ToQ28(s.cr), ci = ToQ28(s.ci);
    std::int64_t zr = 0, zi = 0;
    for (int n = 0; n < 1000; ++n) StepQ28(zr, zi, cr, ci);
    EXPECT_TRUE(OrbitTrappedQ28(zr, zi, cr, ci, kTrapPeriods)) << s.cr << " period " << s.period;
    EXPECT_FALSE(OrbitTrappedQ28(zr, zi, cr, ci, s.period - 1)) << s.cr << " period " << s.period;
    EXPECT_EQ(SettledQ28(zr, zi, cr, ci), s.known) << s.cr << " period " << s.period;
  }
  {
    const std::int64_t cr = ToQ28(-1.769);
    std::int64_t zr = 0, zi = 0;
    for (int n = 0; n < 1000; ++n) StepQ28(zr, zi, cr, 0);
    for (int n = 0; n < 6; ++n, StepQ28(zr, zi, cr, 0)) {
      EXPECT_TRUE(OrbitTrappedQ28(zr, zi, cr, 0, kTrapPeriods)) << "step " << n;
    }
  }
}

// Random c near the boundary: whatever is taken for trapped stays bounded.
void ExpectQ28RandomTrappedOrbitsBounded() {
  Uniform uniform{7};
  int trapped = 0;
  for (int k = 0; k < 4000; ++k) {
    const std::int64_t cr = ToQ28(uniform(-2.0, 0.5)), ci = ToQ28(uniform(0.0, 1.2));
    std::int64_t zr = 0, zi = 0;
    for (int n = 1; n <= 512 && !EscapesQ28(zr, zi); ++n) {
      StepQ28(zr, zi, cr, ci);
      const bool held = n == 16 ? SettledQ28(zr, zi, cr, ci)
                                : n % 64 == 0 && OrbitTrappedQ28(zr, zi, cr, ci, kTrapPeriods);
      if (!held) continue;
      ++trapped;
      for (int m = 0; m < 20000; ++m) {
        ASSERT_FALSE(EscapesQ28(zr, zi)) << cr << " " << ci;
        StepQ28(zr, zi, cr, ci);
      }
      break;
    }
  }
  EXPECT_GT(trapped, 400);
}
}  // namespace

// The bound the Q28 proofs take for a step: the step's floor cuts never move
// it further from the exact z^2 + c of its values (measured in units of
// 2^-56, whole numbers here).
TEST(complex_iteration, q28_step_stays_within_the_proofs_rounding) {
  std::uint64_t seed = 11;
  auto raw = [&seed](std::int64_t range) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::int64_t>(seed >> 33) % (2 * range) - range;
  };
  constexpr std::int64_t kTwo = std::int64_t{1} << 29;
  constexpr std::int64_t kFour = std::int64_t{1} << 30;
  double largest = 0.0;
  for (int k = 0; k < 200000; ++k) {
    const std::int64_t zr = raw(kTwo), zi = raw(kTwo), cr = raw(kFour), ci = raw(kFour);
    std::int64_t nr = zr, ni = zi;
    StepQ28(nr, ni, cr, ci);
    // Below 2^61 in magnitude for these ranges: exact in 64 bits.
    const std::int64_t exactR = zr * zr - zi * zi + cr * (std::int64_t{1} << kQ28FractionBits);
    const std::int64_t exactI = 2 * zr * zi + ci * (std::int64_t{1} << kQ28FractionBits);
    const auto offR = static_cast<double>(nr * (std::int64_t{1} << kQ28FractionBits) - exactR);
    const auto offI = static_cast<double>(ni * (std::int64_t{1} << kQ28FractionBits) - exactI);
    largest = std::max(largest, std::hypot(offR, offI) / (kQ28One * kQ28One));
  }
  EXPECT_LE(largest, kQ28StepRounding);
  EXPECT_GT(largest, 0.5 * kQ28StepRounding);  // the cuts do reach near the bound
}

// The Q28 proofs, as the double ones: never along an orbit that escapes (the
// two last start in the cardioid, near its cusp, and escape only by the
// floor cuts), and for orbits settled on their cycles.
TEST(complex_iteration, q28_orbit_trapped_only_where_it_never_escapes) {
  ASSERT_NO_FATAL_FAILURE(ExpectQ28EscapersNeverTrapped());
  ExpectQ28SettledOrbitsTrapped();
  ExpectQ28RandomTrappedOrbitsBounded();
}

// Runs go to the Q28 lanes only when every value is below 4 in magnitude: one
// point out (at 4, or NaN) in any place, even or odd, of a run of any length
// sends the whole run to the scalar kernel.
TEST(complex_iteration, q28_lanes_take_runs_below_four_only) {
  const EscapeSetup setup{200, true, false, 0.0, 0.0};
  for (int count = 0; count <= 5; ++count) {
    std::vector<double> x(count, 3.999), y(count, -3.999);
    EXPECT_TRUE(Q28FitsLanes(setup, x.data(), y.data(), count)) << count;
    for (int k = 0; k < count; ++k) {
      for (double bad : {4.0, -4.0, std::nan("")}) {
        for (std::vector<double>* v : {&x, &y}) {
          const double kept = (*v)[k];
          (*v)[k] = bad;
          EXPECT_FALSE(Q28FitsLanes(setup, x.data(), y.data(), count)) << count << " " << k;
          (*v)[k] = kept;
        }
      }
    }
  }
  const double one = 0.5;
  EXPECT_FALSE(Q28FitsLanes({200, true, false, 4.0, 0.0}, &one, &one, 1));  // the start value
  EXPECT_FALSE(Q28FitsLanes({0, true, false, 0.0, 0.0}, &one, &one, 1));    // no step to take
}
