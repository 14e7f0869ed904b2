/*
 * Checks the maps that draw by stepping a point: their defaults, step formulas, drawing and
 * parameter rules. Tables pair a Maker with numbers, so one loop can build different types through
 * the common base OrbitMapFractal. Single steps are driven by setting x and y and calling Step;
 * short orbits go through PrepareCalculation and then RunPoints. Where a call such as
 * SetDefaultView starts a calculation, StopCalculation comes before the fields are compared,
 * because a running thread would go on changing them.
 */
#include "orbit/orbit_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/fakes.h"
#include "tests/support/fractal_fixture.h"

namespace {

using Maker = std::function<OwnedFractal<OrbitMapFractal>(WindowSurface&, HostServices&, double,
                                                          double, double)>;

// Hides the concrete type T behind the Maker signature and hands the object over as its base type,
// so that a single array can hold makers for different maps.
template <typename T>
Maker MakerOf() {
  return [](WindowSurface& window, HostServices& host, double a, double b, double c) {
    return MakeFractal<T>(window, host, a, b, c);
  };
}

// The limit is the total number of points since PrepareCalculation, not a number to add: calls
// with 1, 2 and 3 draw one point each.
void RunPoints(OrbitFractal& fractal, std::uint32_t limit) { RunOrbitPoints(fractal, limit); }

using orbit_maps = FractalFixture;

}  // namespace

// Each type is built with 0.5, 0.25 and 0.125, which differ from every default in the table, so a
// parameter that SetDefaultParameters failed to set would show up.
TEST_F(orbit_maps, identity_defaults_and_default_view_undone_by_zoom_previous) {
  struct Case {
    Maker make;
    int typeId;
    const wchar_t* name;
    double a, b, c;
    bool centred;
    double x1, y1, x2, y2;
  };
  const Case cases[] = {
      {MakerOf<HopalongFractal>(), 1, L"Hopalong", 10, 20, 30, true, 0, 0, 0, 0},
      {MakerOf<QuadruptwoFractal>(), 2, L"Quadruptwo", 40, 10, 30, true, 0, 0, 0, 0},
      {MakerOf<ThreeplyFractal>(), 3, L"Threeply", 10, 20, 30, true, 0, 0, 0, 0},
      {MakerOf<ChipFractal>(), 4, L"Chip", 10, 20, 30, true, 0, 0, 0, 0},
      {MakerOf<MartinFractal>(), 7, L"Martin", 3.141592653589793, 0, 0, true, 0, 0, 0, 0},
      {MakerOf<HenonFractal>(), 8, L"Henon", 1.4, 0.3, 0, false, -2, -2, 2, 2},
      {MakerOf<GingerbreadmanFractal>(), 9, L"Gingerbreadman", -0.1, 0, 0, false, -4.5, -4.5, 8.5,
       8.5},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "type " << test.typeId);
    OwnedFractal<OrbitMapFractal> fractal = test.make(surface, env.host, 0.5, 0.25, 0.125);
    EXPECT_EQ(fractal->typeId, test.typeId);
    EXPECT_EQ(fractal->fileTypeId, test.typeId);
    EXPECT_EQ(fractal->typeName, test.name);
    EXPECT_EQ(fractal->GetPointsPerColor(), 5000);

    fractal->SetDefaultParameters();
    fractal->StopCalculation();
    EXPECT_EQ(fractal->a, test.a);
    EXPECT_EQ(fractal->b, test.b);
    EXPECT_EQ(fractal->c, test.c);

    // Setting the corners directly adds nothing to the history, so the single entry counted below
    // comes from SetDefaultView.
    fractal->view.SetCorners(100, 100, 101, 101);
    const ViewWindow before = fractal->view;
    fractal->SetDefaultView();  // chosen by the user, so recorded in the history
    fractal->StopCalculation();
    // Starts as a copy so that the expected view has the same pixel size as the real one and
    // differs only in its corners.
    ViewWindow expected = before;
    if (test.centred) {
      expected.SetCorners(-120, -134, 120, 134);
    } else {
      expected.SetCorners(test.x1, test.y1, test.x2, test.y2);
    }
    EXPECT_TRUE(fractal->view.Equals(expected));
    // The view before the default can be returned to.
    ASSERT_EQ(fractal->historyCount, 1);
    EXPECT_TRUE(fractal->history[0].Equals(before));
    // The view is compared straight after ZoomPrevious, so the zoom must not be animated.
    fractal->animZoom = false;
    fractal->ZoomPrevious();
    EXPECT_TRUE(fractal->view.Equals(before));
    EXPECT_EQ(fractal->historyCount, 0);
  }
}

TEST_F(orbit_maps, one_step_from_a_generic_point) {
  // Expected values computed independently (double precision, same order).
  struct Case {
    const char* name;
    Maker make;
    double a, b, c, x, y;
    double newX, newY;
  };
  // Hopalong, for example: b * x - c = 2.5 * 0.7 + 0.75 = 2.5, so the new x is -1.3 - sqrt(2.5) =
  // -2.8811 and the new y is a - x = 1.5 - 0.7 = 0.8. The new y uses the old x; a step that
  // overwrote x first would fail here.
  const Case cases[] = {
      {"Hopalong", MakerOf<HopalongFractal>(), 1.5, 2.5, -0.75, 0.7, -1.3, -2.88113883008419, 0.8},
      {"Quadruptwo", MakerOf<QuadruptwoFractal>(), 1.5, 2.5, -0.75, 0.7, -1.3, -2.003129346553017,
       0.8},
      {"Chip", MakerOf<ChipFractal>(), 1.5, 2.5, -0.75, 0.7, -1.3, -1.8918303359496569, 0.8},
      {"Threeply", MakerOf<ThreeplyFractal>(), 1.5, 2.5, -0.75, 0.7, -1.3, -2.4903742929818113,
       0.8},
      {"Martin", MakerOf<MartinFractal>(), 3.1, 0, 0, 0.7, -1.3, -1.944217687237691,
       2.4000000000000004},
      {"Henon", MakerOf<HenonFractal>(), 1.4, 0.3, 0, 0.7, -1.3, -0.9859999999999999, 0.21},
      {"Gingerbreadman", MakerOf<GingerbreadmanFractal>(), -0.1, 0, 0, -0.6, 2.1,
       -0.5000000000000001, -0.6},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    OwnedFractal<OrbitMapFractal> fractal = test.make(surface, env.host, test.a, test.b, test.c);
    fractal->x = test.x;
    fractal->y = test.y;
    fractal->Step();
    // The tolerance leaves room for the last digits of sin, cos and log, which may differ between
    // math libraries.
    EXPECT_NEAR(fractal->GetX(), test.newX, 1e-14);
    EXPECT_NEAR(fractal->GetY(), test.newY, 1e-14);
  }
}

// With x = 0 the sign factor removes the whole second term, so the new x is the old y, 5.5, and
// the new y is a - 0 = 10. If zero counted as positive, Hopalong would give 5.5 - sqrt(30), about
// 0.02.
TEST_F(orbit_maps, sign_of_zero_is_zero) {
  const Maker makers[] = {MakerOf<HopalongFractal>(), MakerOf<QuadruptwoFractal>(),
                          MakerOf<ChipFractal>(), MakerOf<ThreeplyFractal>()};
  for (const Maker& make : makers) {
    OwnedFractal<OrbitMapFractal> fractal = make(surface, env.host, 10, 20, 30);
    SCOPED_TRACE(testing::Message() << fractal->typeId);
    fractal->x = 0.0;
    fractal->y = 5.5;
    fractal->Step();
    EXPECT_EQ(fractal->GetX(), 5.5);
    EXPECT_EQ(fractal->GetY(), 10.0);
  }
}

// The third point takes the logarithm of |2 * 10 - 20| = 0, which makes x NaN; y follows one step
// later, since it is a minus the old x.
TEST_F(orbit_maps, logarithm_of_zero_ends_drawing_but_not_counting) {
  // From (0, 0) the orbit visits (0, 10) and (10, 10); there b * x = c.
  const Maker makers[] = {MakerOf<ChipFractal>(), MakerOf<QuadruptwoFractal>()};
  for (const Maker& make : makers) {
    OwnedFractal<OrbitMapFractal> fractal = make(surface, env.host, 10, 2, 20);
    SCOPED_TRACE(testing::Message() << fractal->typeId);
    fractal->ClearSurface();
    fractal->PrepareCalculation();
    RunPoints(*fractal, 100);
    EXPECT_EQ(fractal->points.load(), 100u);
    EXPECT_EQ(fractal->iterations.load(), 100u);
    EXPECT_TRUE(std::isnan(fractal->GetX()));
    EXPECT_TRUE(std::isnan(fractal->GetY()));
    // Only the two finite points leave a pixel, though 100 were counted. One unit is one pixel
    // here and the corner is (-120, -134), so (0, 10) falls in column 120, 144 rows above the last
    // row, 267.
    EXPECT_EQ(CountNonWhite(fractal->picture), 2);
    EXPECT_NE(fractal->picture.Pixel(120, 267 - 144), kWhite);
    EXPECT_NE(fractal->picture.Pixel(130, 267 - 144), kWhite);
  }
}

// Henon starts at (0, 0): 1 + 0 - 1.4 * 0 = 1, then 1 + 0 - 1.4 * 1 = -0.4, then 1 + 0.3 - 1.4 *
// 0.16 = 1.076. Gingerbreadman starts at (a, b) = (-0.1, 0), so its first x is 1 - 0 + 0.1 = 1.1.
TEST_F(orbit_maps, first_points_of_henon_and_gingerbreadman) {
  struct Case {
    Maker make;
    double a, b;
    double points[3][2];
  };
  const Case cases[] = {
      {MakerOf<HenonFractal>(), 1.4, 0.3, {{1, 0}, {-0.4, 0.3}, {1.076, -0.12}}},
      {MakerOf<GingerbreadmanFractal>(), -0.1, 0, {{1.1, -0.1}, {2.2, 1.1}, {2.1, 2.2}}},
  };
  for (const Case& test : cases) {
    OwnedFractal<OrbitMapFractal> fractal = test.make(surface, env.host, test.a, test.b, 0);
    SCOPED_TRACE(testing::Message() << fractal->typeId);
    fractal->LoadDefaults();
    fractal->ClearSurface();
    fractal->SetPointsPerColor(0);  // a new colour for every point
    fractal->PrepareCalculation();
    for (std::uint32_t n = 1; n <= 3; ++n) {
      // Taken before the point is drawn, because with a new colour for every point currentColor
      // may already have moved on afterwards.
      const Colorref color = fractal->currentColor;
      RunPoints(*fractal, n);
      const double px = test.points[n - 1][0];
      const double py = test.points[n - 1][1];
      EXPECT_NEAR(fractal->GetX(), px, 1e-12) << "point " << n;
      EXPECT_NEAR(fractal->GetY(), py, 1e-12) << "point " << n;
      const ViewWindow& v = fractal->view;
      const int column = static_cast<int>((px - v.xmin) * v.pixelsPerUnitX);
      // Rows count downwards while y grows upwards, hence the subtraction from lastRow. The cast
      // cuts the fraction off, and the drawing has to round the same way to hit this pixel.
      const int row = static_cast<int>(v.lastRow - (py - v.ymin) * v.pixelsPerUnitY);
      EXPECT_EQ(fractal->picture.Pixel(column, row), color) << "point " << n;
    }
    EXPECT_EQ(CountNonWhite(fractal->picture), 3);
  }
}

// The values passed for unused parameters must be dropped both by the constructor and by
// SetParameters, otherwise they would end up in the saved text.
TEST_F(orbit_maps, martin_and_henon_keep_unused_parameters_at_zero) {
  MartinFractal martin(surface, env.host, 2, 7, 8);
  EXPECT_EQ(martin.b, 0);
  EXPECT_EQ(martin.c, 0);
  martin.SetParameters(3, 7, 8);
  martin.StopCalculation();
  EXPECT_EQ(martin.a, 3);
  EXPECT_EQ(martin.b, 0);
  EXPECT_EQ(martin.c, 0);

  HenonFractal henon(surface, env.host, 1, 2, 3);
  EXPECT_EQ(henon.c, 0);
  henon.SetParameters(4, 5, 6);
  henon.StopCalculation();
  EXPECT_EQ(henon.a, 4);
  EXPECT_EQ(henon.b, 5);
  EXPECT_EQ(henon.c, 0);

  henon.SaveParameters();
  SettingsKey key;
  std::wstring text;
  ASSERT_TRUE(key.ReadString(L"Henon", &text, 512));
  // These are a, b, c and the points per color in the order of the parameter text; the 6 passed as
  // c is stored as 0.
  EXPECT_NE(text.find(L",4,5,0,5000,"), std::wstring::npos)
      << std::string(text.begin(), text.end());
}

TEST_F(orbit_maps, threeply_steps_with_the_new_parameters) {
  ThreeplyFractal threeply(surface, env.host, 10, 20, 30);
  threeply.SetParameters(1, 2, 3);
  threeply.StopCalculation();
  // The cosine of b and the sine of a + b + c are kept in fields for Step to use. They must be
  // renewed with the parameters: 1 + 2 + 3 = 6 here, where the constructor had 60.
  EXPECT_EQ(threeply.cosB, std::cos(2.0));
  EXPECT_EQ(threeply.sinABC, std::sin(6.0));
  threeply.x = 0.7;
  threeply.y = -1.3;
  threeply.Step();
  // y - |(cos 2 * sin 0.7 + 3) - sin 6 * 0.7|, from an independent computation.
  EXPECT_NEAR(threeply.GetX(), -4.227501696147566, 1e-14);
}

// The current point starts at (a, b). PrepareCalculation resets the color counters but leaves the
// point where it was, so a restart continues the orbit; ApplyParameters moves it to the new (a,
// b).
TEST_F(orbit_maps, gingerbreadman_point_survives_restarts_but_not_new_parameters) {
  GingerbreadmanFractal ginger(surface, env.host, -0.1, 0, 0);
  EXPECT_EQ(ginger.GetX(), -0.1);
  EXPECT_EQ(ginger.GetY(), 0);
  ginger.x = 5;
  ginger.y = 6;
  ginger.colorIndex = 3;
  ginger.pointsInColor = 4;
  ginger.PrepareCalculation();
  EXPECT_EQ(ginger.GetX(), 5);
  EXPECT_EQ(ginger.GetY(), 6);
  EXPECT_EQ(ginger.colorIndex, 0);
  EXPECT_EQ(ginger.pointsInColor, 0);

  OrbitParameters fresh = ginger.Parameters();
  fresh.a = 1.5;
  fresh.b = 2.5;
  ginger.ApplyParameters(fresh);
  EXPECT_EQ(ginger.GetX(), 1.5);
  EXPECT_EQ(ginger.GetY(), 2.5);
}

TEST_F(orbit_maps, default_view_restarts_the_thread) {
  HenonFractal henon(surface, env.host, 1.4, 0.3, 0);
  henon.SetDefaultView();
  // Nothing here starts a calculation explicitly, so the points can only come from a thread
  // started by SetDefaultView.
  ASSERT_TRUE(WaitUntil([&] { return henon.points.load() >= 1000; }));
  henon.StopCalculation();
  EXPECT_EQ(henon.points.load(), henon.iterations.load());
  EXPECT_GT(CountNonWhite(henon.picture), 100);
}

// A text applied without a calculation still follows each type's rules.
TEST_F(orbit_maps, a_parameter_text_follows_the_types_rules) {
  // The fields are four corners, then a = 1.5, b = 2.5, c = 3.5, 100 points per color and the
  // random color flag.
  const std::wstring text = L"-2,-2,2,2,1.5,2.5,3.5,100,0";
  MartinFractal martin(surface, env.host, 2, 0, 0);
  HenonFractal henon(surface, env.host, 1, 2, 0);
  ThreeplyFractal threeply(surface, env.host, 10, 20, 30);
  GingerbreadmanFractal ginger(surface, env.host, -0.1, 0, 0);
  // The casts give the braced list one element type; four different pointer types could not be
  // deduced.
  for (OrbitFractal* fractal :
       {static_cast<OrbitFractal*>(&martin), static_cast<OrbitFractal*>(&henon),
        static_cast<OrbitFractal*>(&threeply), static_cast<OrbitFractal*>(&ginger)}) {
    ASSERT_TRUE(fractal->ApplyParameterText(text));
    // Since no thread is started, the fields below can be read without StopCalculation.
    EXPECT_FALSE(fractal->HasThread());
  }
  EXPECT_EQ(martin.a, 1.5);
  EXPECT_EQ(martin.b, 0);
  EXPECT_EQ(martin.c, 0);
  EXPECT_EQ(henon.b, 2.5);
  EXPECT_EQ(henon.c, 0);
  EXPECT_EQ(threeply.cosB, std::cos(2.5));
  EXPECT_EQ(threeply.sinABC, std::sin((3.5 + 1.5) + 2.5));
  EXPECT_EQ(ginger.GetX(), 1.5);
  EXPECT_EQ(ginger.GetY(), 2.5);
}
