/*
 * Checks how orbit fractals place, colour and count their points, how runs end, and how parameters
 * travel to and from the stored text. A scripted orbit replaces the formula with a fixed path and
 * notes the colour at each step, so the drawing rules can be tested without knowing a map. Those
 * tests call PrepareCalculation and then run the loop on the test thread up to a point limit.
 * Others use real types on the calculation thread, and there the test waits for a condition and
 * stops the run before it relies on settled values. The saving tests read the text back from the
 * settings under the type's name.
 */
#include "orbit/orbit_fractal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/random.h"
#include "orbit/orbit_maps.h"
#include "tests/support/fakes.h"
#include "tests/support/fractal_fixture.h"

namespace {

// Walks through a fixed list of points, again and again, and records the
// colour decision each point is drawn under.
class ScriptedOrbit : public OrbitFractal {
 public:
  ScriptedOrbit(WindowSurface& window, HostServices& host, std::vector<PixelPoint> path)
      : OrbitFractal(window, host, 1, 2, 3), path_(std::move(path)) {
    typeName = L"Scripted";
  }
  void Step() override {
    // The path must not be empty, as the remainder by its size would divide by zero. After the
    // last point it starts again at the first.
    const PixelPoint& p = path_[next_ % path_.size()];
    ++next_;
    x = p.x;
    y = p.y;
    // The loop steps before it draws, so entry k is the decision that point k will be drawn under.
    colorIndexAtStep.push_back(colorIndex);
    colorAtStep.push_back(currentColor);
  }
  std::vector<std::int32_t> colorIndexAtStep;
  std::vector<Colorref> colorAtStep;

 private:
  std::vector<PixelPoint> path_;
  std::size_t next_ = 0;
};

// Runs the loop on the test thread until `points` reaches limit.
void RunPoints(OrbitFractal& fractal, std::uint32_t limit) {
  // The loop ends at the limit by itself and has to leave the running flag down, as no
  // StopCalculation follows.
  EXPECT_EQ(RunOrbitPoints(fractal, limit), 0);
  EXPECT_FALSE(fractal.running.load());
}

// Run lengths of a sequence, split wherever the value changes.
template <typename T>
std::vector<std::size_t> RunLengths(const std::vector<T>& values) {
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The first element opens a run without looking at a predecessor, which also keeps runs.back()
    // valid. For example 0, 0, 1 gives 2, 1, and an empty sequence gives no runs.
    if (i == 0 || values[i] != values[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

// The C library's generator, written out here to check the colours against.
struct ReferenceRandom {
  std::uint32_t state;
  int Next() {
    // Unsigned arithmetic wraps at 32 bits, which the generator depends on. From state 1 the next
    // state is 2745024, and shifted right by 16 that gives 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
  unsigned Channel() {
    // Maps a draw of 0 to 32767 onto a colour channel, cutting off the fraction: 16384 gives about
    // 127.5 and so 127. The order of the multiplications is part of the result, since rounding
    // could otherwise move a value across a whole number.
    return static_cast<unsigned>((static_cast<double>(Next()) * 255.0) * 3.051850947599719e-05);
  }
};

using orbit_fractal = FractalFixture;

}  // namespace

TEST_F(orbit_fractal, construction_and_prepare_reset_point_and_colours) {
  ScriptedOrbit orbit(surface, env.host, {{5, 5}});
  EXPECT_EQ(orbit.a, 1);
  EXPECT_EQ(orbit.b, 2);
  EXPECT_EQ(orbit.c, 3);
  EXPECT_EQ(orbit.GetPointsPerColor(), 5000);
  EXPECT_EQ(orbit.currentColor, orbit.palette.ColorAt(0));
  EXPECT_FALSE(orbit.HasThread());

  // Spoils each field with a value that is not its start value, so the checks after
  // PrepareCalculation cannot pass on what the constructor left.
  orbit.x = 7;
  orbit.y = 8;
  orbit.pointsInColor = 11;
  orbit.colorIndex = 12;
  orbit.currentColor = 0x00123456;
  orbit.PrepareCalculation();
  EXPECT_EQ(orbit.GetX(), 0.0);
  EXPECT_EQ(orbit.GetY(), 0.0);
  EXPECT_EQ(orbit.pointsInColor, 0);
  EXPECT_EQ(orbit.colorIndex, 0);
  EXPECT_EQ(orbit.currentColor, orbit.palette.ColorAt(0));
}

TEST_F(orbit_fractal, plots_each_point_in_its_colour_and_counts_it) {
  // Centred pixel view: plane (px, py) is column px + 120, row 267 - (py + 134).
  ScriptedOrbit orbit(surface, env.host, {{-120, 133}, {0, 0}, {119, -134}});
  orbit.ClearSurface();
  orbit.randomColor = false;
  // With 0 each point is a run of its own, so the colour index moves on after each one.
  orbit.SetPointsPerColor(0);
  orbit.PrepareCalculation();
  RunPoints(orbit, 3);

  EXPECT_EQ(orbit.points.load(), 3u);
  EXPECT_EQ(orbit.iterations.load(), 3u);
  // The mapping above, worked through: (-120, 133) gives column 0 and row 267 - 267 = 0, and (119,
  // -134) gives column 239 and row 267.
  const PixelPoint expected[] = {{0, 0}, {120, 133}, {239, 267}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(orbit.picture.Pixel(expected[i].x, expected[i].y), orbit.colorAtStep[i]) << i;
    EXPECT_EQ(surface.Shown().Pixel(expected[i].x, expected[i].y), orbit.colorAtStep[i]) << i;
  }
  // Nothing else may have been touched; this count needs the surface cleared to white at the
  // start.
  EXPECT_EQ(CountNonWhite(orbit.picture), 3);
}

TEST_F(orbit_fractal, palette_runs_take_entry_zero_twice_then_cycle) {
  ScriptedOrbit orbit(surface, env.host, {{1, 1}});
  const Colorref colors[] = {0x000000A0, 0x0000B000, 0x00C00000};
  ASSERT_EQ(orbit.palette.SetColors(colors, 3), 1);
  orbit.randomColor = false;
  orbit.SetPointsPerColor(2);  // a run is 3 points
  orbit.PrepareCalculation();
  // Six runs of three points. Index 0 and index 1 both take entry 0, and from there on index n
  // takes entry (n - 1) % 3, so index 4 is back at entry 0.
  RunPoints(orbit, 18);

  const std::vector<Colorref> expected = {colors[0], colors[0], colors[1],
                                          colors[2], colors[0], colors[1]};
  for (std::size_t run = 0; run < expected.size(); ++run) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(orbit.colorAtStep[run * 3 + k], expected[run]) << "run " << run;
    }
  }
  // The index moves on right after the last point of a run, so it already stands at 6 after the
  // 18th point.
  EXPECT_EQ(orbit.colorIndex, 6);
}

TEST_F(orbit_fractal, random_runs_start_with_palette_zero_then_follow_the_generator) {
  ScriptedOrbit orbit(surface, env.host, {{1, 1}});
  orbit.randomColor = true;
  orbit.SetPointsPerColor(1);  // a run is 2 points
  orbit.PrepareCalculation();
  // Comes after the construction, which seeds the generator from the clock, and directly before
  // the run, so the first draw belongs to this seed.
  SeedRandom(12345);
  // Enough runs to meet large draws, where a channel comes close to 255.
  constexpr int kRuns = 400;
  RunPoints(orbit, 2 * kRuns);

  ReferenceRandom reference{12345};
  // The first run takes its colour from the palette and uses up no random number, so the reference
  // makes its first draws for the second run.
  Colorref expected = orbit.palette.ColorAt(0);
  for (int run = 0; run < kRuns; ++run) {
    EXPECT_EQ(orbit.colorAtStep[2 * run], expected) << "run " << run;
    EXPECT_EQ(orbit.colorAtStep[2 * run + 1], expected) << "run " << run;
    // Three separate statements fix the order of the draws: red, green, blue. Red ends up in the
    // lowest byte.
    const unsigned red = reference.Channel();
    const unsigned green = reference.Channel();
    const unsigned blue = reference.Channel();
    expected = red | (green << 8) | (blue << 16);
  }
}

TEST_F(orbit_fractal, run_length_is_points_per_color_plus_one) {
  struct Case {
    int pointsPerColor;
    std::size_t runLength;
  };
  // A negative setting behaves like 0. For 5000 the test runs 4 * 5001 = 20004 points.
  const Case cases[] = {{0, 1}, {-7, 1}, {1, 2}, {5000, 5001}};
  for (const Case& test : cases) {
    ScriptedOrbit orbit(surface, env.host, {{1, 1}});
    orbit.SetPointsPerColor(test.pointsPerColor);
    orbit.PrepareCalculation();
    RunPoints(orbit, static_cast<std::uint32_t>(test.runLength * 4));
    // Counts runs of the index, not of the colour: index 0 and index 1 share palette entry zero
    // and would merge into one long run.
    const std::vector<std::size_t> runs = RunLengths(orbit.colorIndexAtStep);
    EXPECT_EQ(runs, std::vector<std::size_t>(4, test.runLength))
        << "pointsPerColor " << test.pointsPerColor;
  }
}

TEST_F(orbit_fractal, points_off_the_grid_are_counted_not_drawn) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct OffGrid : OrbitFractal {
    OffGrid(WindowSurface& window, HostServices& host) : OrbitFractal(window, host, 0, 0, 0) {}
    void Step() override {
      // Converting a NaN, an infinity or a number beyond the integer range to an integer is
      // undefined in C++, so such points have to be sorted out before the conversion. Two rounds
      // of these eight make the 16 points below.
      static constexpr double kPoints[][2] = {{kNaN, 0},  {0, kNaN}, {kInf, 0},  {0, -kInf},
                                              {1e300, 0}, {0, -3e9}, {5e8, 5e8}, {2, 3}};
      x = kPoints[step % 8][0];
      y = kPoints[step % 8][1];
      ++step;
    }
    std::size_t step = 0;
  };
  OffGrid orbit(surface, env.host);
  orbit.ClearSurface();
  orbit.PrepareCalculation();
  RunPoints(orbit, 16);
  EXPECT_EQ(orbit.points.load(), 16u);
  EXPECT_EQ(orbit.iterations.load(), 16u);
  // Only (2, 3) lands on the surface; (5e8, 5e8) fits an integer but is clipped.
  EXPECT_EQ(CountNonWhite(orbit.picture), 1);
  // (2, 3) is column 2 + 120 = 122 and row 267 - (3 + 134) = 130.
  EXPECT_NE(orbit.picture.Pixel(122, 267 - 137), kWhite);
}

TEST_F(orbit_fractal, pointsInColor_wraps_instead_of_overflowing) {
  ScriptedOrbit orbit(surface, env.host, {{1, 1}});
  orbit.SetPointsPerColor(std::numeric_limits<std::int32_t>::max());
  orbit.PrepareCalculation();
  // Starts one below the maximum, so three points lead through the maximum and the minimum to
  // minimum + 1. The counter cannot exceed a setting that is itself the maximum, so the run does
  // not end and the index stays 0.
  orbit.pointsInColor = std::numeric_limits<std::int32_t>::max() - 1;
  RunPoints(orbit, 3);  // UBSan flags a signed overflow here
  EXPECT_EQ(orbit.pointsInColor, std::numeric_limits<std::int32_t>::min() + 1);
  EXPECT_EQ(orbit.colorIndex, 0);
}

TEST_F(orbit_fractal, calculation_thread_runs_until_stopped) {
  HopalongFractal orbit(surface, env.host, 10, 20, 30);
  orbit.StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return orbit.points.load() >= 20000; }));
  // An orbit never finishes by itself.
  EXPECT_FALSE(orbit.finished.load());
  EXPECT_TRUE(orbit.running.load());
  orbit.StopCalculation();
  EXPECT_TRUE(orbit.finished.load());
  EXPECT_FALSE(orbit.HasThread());
  EXPECT_GE(orbit.points.load(), 20000u);
  // The two counters are compared only after the stop, when the thread is gone and neither can
  // move any more.
  EXPECT_EQ(orbit.points.load(), orbit.iterations.load());
  EXPECT_GT(CountNonWhite(orbit.picture), 100);
  EXPECT_TRUE(env.host.BeepTicks().empty());
}

TEST_F(orbit_fractal, point_limit_ends_a_threaded_run_without_alarm) {
  HopalongFractal orbit(surface, env.host, 10, 20, 30);
  orbit.alarm = true;
  // The limit gives the thread an end of its own. The alarm is on, yet reaching the limit must not
  // make it sound.
  orbit.pointLimit = 1000;
  orbit.StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return orbit.finished.load(); }));
  orbit.StopCalculation();
  EXPECT_EQ(orbit.points.load(), 1000u);
  EXPECT_EQ(orbit.iterations.load(), 1000u);
  EXPECT_TRUE(env.host.BeepTicks().empty());
}

namespace {

void Store(const wchar_t* name, const wchar_t* text) {
  SettingsKey key;
  ASSERT_TRUE(key.WriteString(name, text));
}

}  // namespace

TEST_F(orbit_fractal, chip_default_text) {
  ChipFractal chip(surface, env.host, 10, 20, 30);
  ASSERT_TRUE(chip.SaveParameters());
  // Four corners with six decimals, then a, b, c, the points per colour, and 1 for random colours.
  EXPECT_EQ(StoredText(L"Chip"), L"-120.000000,-134.000000,120.000000,134.000000,10,20,30,5000,1");
}

TEST_F(orbit_fractal, stop_saves_points_per_color_and_colour_mode) {
  // The values show how numbers are written: 1e-7 becomes 1e-07, and the -1 set below is stored as
  // its unsigned 32-bit form, 4294967295.
  HopalongFractal orbit(surface, env.host, 1.5, -2, 1e-7);
  orbit.SetPointsPerColor(-1);
  orbit.randomColor = false;
  orbit.StopCalculation();
  EXPECT_EQ(StoredText(L"Hopalong"),
            L"-120.000000,-134.000000,120.000000,134.000000,1.5,-2,1e-07,4294967295,0");
}

TEST_F(orbit_fractal, martin_pi_comes_back_as_six_digits) {
  MartinFractal martin(surface, env.host, 3.141592653589793, 0, 0);
  // Saving keeps six significant digits, so loading the text back replaces the exact value with
  // 3.14159.
  martin.SaveParameters();
  ASSERT_TRUE(martin.LoadParameters());
  martin.StopCalculation();
  EXPECT_EQ(martin.a, 3.14159);
}

TEST_F(orbit_fractal, load_applies_a_full_text) {
  MartinFractal martin(surface, env.host, 3, 0, 0);
  // The corners come in reverse order, 10.5 before -10.5 and 4 before -4; the view must equal one
  // set from the sorted corners.
  Store(L"Martin", L"10.5,4,-10.5,-4,2.5,7,8,17,0");
  ASSERT_TRUE(martin.LoadParameters());
  martin.StopCalculation();
  // A copy of the fractal's own view, so whatever else the view holds besides the corners is the
  // same on both sides.
  ViewWindow expected = martin.view;
  expected.SetCorners(-10.5, -4, 10.5, 4);
  EXPECT_TRUE(martin.view.Equals(expected));
  EXPECT_EQ(martin.historyCount, 0);
  EXPECT_EQ(martin.GetPointsPerColor(), 17);
  EXPECT_FALSE(martin.randomColor.load());
  // Through the type's own SetParameters: Martin keeps b and c at 0.
  EXPECT_EQ(martin.a, 2.5);
  EXPECT_EQ(martin.b, 0);
  EXPECT_EQ(martin.c, 0);
}

TEST_F(orbit_fractal, load_keeps_constructor_values_unless_nine_fields) {
  struct Case {
    const wchar_t* stored;  // nullptr: no value
    // Says whether a text could be read, not whether it was applied: a text with too few fields or
    // with nan gives true and still changes nothing.
    bool result;
  };
  const Case cases[] = {
      {nullptr, false},
      {L"1,2,3", true},
      {L"1,2,3,4,5,6,7,8", true},
      {L"", true},
      {L"nan,2,3,4,5,6,7,8,1", true},
      // 127 characters and the terminator do not fit 255 bytes.
      {L"1.000000000000000000000000000000000000000000000000000000000000000000000000000000"
       L"00000000000000000000000000000000,2,3,4,5,6,7,8,0",
       false},
  };
  for (const Case& test : cases) {
    // A value left by the case before would spoil the case that needs none to be stored.
    env.store.Clear();
    ChipFractal chip(surface, env.host, 10, 20, 30);
    if (test.stored != nullptr) Store(L"Chip", test.stored);
    const ViewWindow before = chip.view;
    EXPECT_EQ(chip.LoadParameters(), test.result) << (test.stored ? "text" : "missing");
    EXPECT_TRUE(chip.view.Equals(before));
    EXPECT_EQ(chip.a, 10);
    EXPECT_EQ(chip.b, 20);
    EXPECT_EQ(chip.c, 30);
    EXPECT_EQ(chip.GetPointsPerColor(), 5000);
    EXPECT_TRUE(chip.randomColor.load());
  }
}

TEST_F(orbit_fractal, set_parameters_restarts_from_the_origin_on_a_cleared_surface) {
  HopalongFractal orbit(surface, env.host, 10, 20, 30);
  orbit.StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return orbit.points.load() >= 1000; }));
  orbit.StopCalculation();
  // Set while no thread runs. It makes the run that SetParameters starts end after a single point,
  // so the picture can be checked exactly.
  orbit.pointLimit = 1;
  orbit.SetParameters(1, 2, 3);
  ASSERT_TRUE(WaitUntil([&] { return orbit.finished.load(); }));
  // The stop inside SetParameters saved the old parameters.
  EXPECT_NE(StoredText(L"Hopalong").find(L",10,20,30,"), std::wstring::npos);
  // The stored text had to be read before this call, as a stop saves the parameters of the moment,
  // which are now 1, 2 and 3.
  orbit.StopCalculation();
  EXPECT_EQ(orbit.a, 1);
  EXPECT_EQ(orbit.b, 2);
  EXPECT_EQ(orbit.c, 3);
  // The first iterate from (0, 0) is (0, a), alone on a white surface.
  EXPECT_EQ(orbit.GetX(), 0);
  EXPECT_EQ(orbit.GetY(), 1);
  // The points of the first run, a thousand or more, must be gone; only the one of the new run
  // remains.
  EXPECT_EQ(CountNonWhite(orbit.picture), 1);
  // (0, 1) is column 120 and row 267 - (1 + 134) = 132.
  EXPECT_NE(orbit.picture.Pixel(120, 267 - 135), kWhite);
}
