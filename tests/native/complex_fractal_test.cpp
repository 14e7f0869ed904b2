#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "complex/complex_fractal.h"
#include "complex/julia_fractal.h"
#include "complex/mandelbrot_fractal.h"
#include "engine/fractal_type_id.h"
#include "tests/support/fakes.h"
#include "tests/support/fractal_fixture.h"

namespace {

constexpr Colorref kUnpainted = 0x00ABCDEF;

// A window that logs what is drawn on it and can clear `running` after a
// given number of pixels, as a stop request arriving mid-way would.
// A run of pixels plotted in one call passed its stop tests before the
// call: draws after the stop are counted from the end of that call on.
class RecordingSurface : public PixelCallSurface {
 public:
  RecordingSurface(int width, int height) : PixelCallSurface(width, height) {
    MutableShown().FillRect(PixelRect{0, 0, width, height}, kUnpainted);
  }

  void SetPixel(int x, int y, Colorref color) override {
    MemorySurface::SetPixel(x, y, color);
    ++pixels;
    if (stopped && !inRun) ++drawsAfterStop;
    if (fractal != nullptr && pixels == stopAfter) {
      fractal->running = false;
      stopped = true;
    }
    if (stopped && stoppedAt < 0 && !inRun) stoppedAt = pixels;
  }
  void ShowPlotted(const Picture& picture, int x, int y, int w, int h) override {
    const bool after = stopped;
    inRun = true;
    PixelCallSurface::ShowPlotted(picture, x, y, w, h);
    inRun = false;
    if (after) ++drawsAfterStop;
  }
  void EndPlotted() override {
    if (stopped && stoppedAt < 0) stoppedAt = pixels;
  }
  void FillRect(const PixelRect& rect, Colorref color) override {
    MemorySurface::FillRect(rect, color);
    fills.push_back(rect);
    if (stopped) ++drawsAfterStop;
  }

  int CountColor(Colorref color) const {
    return static_cast<int>(std::count(Shown().Pixels().begin(), Shown().Pixels().end(), color));
  }

  Fractal* fractal = nullptr;
  long stopAfter = -1;
  long pixels = 0;
  bool stopped = false;
  bool inRun = false;
  long stoppedAt = -1;  // pixels drawn when the call that stopped ended
  int drawsAfterStop = 0;
  std::vector<PixelRect> fills;
};

// A family member whose count is a function of the pixel, so that tests can
// lay out exactly the counts they need. Its view maps column c to x = c and
// row r to y = H - 2 - r.
class ProbeFractal : public ComplexFractal {
 public:
  ProbeFractal(WindowSurface& window, HostServices& host) : ComplexFractal(window, host) {
    view.SetCorners(0, 0, width, height);
  }
  ~ProbeFractal() override { EndCalculationThread(); }

  // No thread: the tests call Calculate themselves.
  void StartCalculation() override {}

  int IteratePoint(double x, double y) override {
    const int column = static_cast<int>(x);
    const int row = height - 2 - static_cast<int>(y);
    visits.emplace_back(column, row);
    return count(column, row);
  }

  std::function<int(int, int)> count = [](int, int) { return 1; };
  std::vector<std::pair<int, int>> visits;
};

// A probe that logs how many pixels each call hands the kernel.
class RunLoggingProbe : public ProbeFractal {
 public:
  using ProbeFractal::ProbeFractal;
  int IterateRun(const double* x, const double* y, int length, int* counts) override {
    runs.push_back(length);
    return ProbeFractal::IterateRun(x, y, length, counts);
  }
  std::vector<int> runs;
};

void RunSynchronously(Fractal& fractal) {
  fractal.running = true;
  fractal.Calculate();
  fractal.running = false;
}

// One environment for each test; the surfaces are sized to each test's layout.
struct ComplexFixture : ::testing::Test {
  TestEnvironment env;
};
using complex_fractal = ComplexFixture;

}  // namespace

TEST_F(complex_fractal, constructor_defaults) {
  MemorySurface surface(24, 20);
  ProbeFractal fractal(surface, env.host);
  EXPECT_EQ(fractal.typeName, L"Complex");
  EXPECT_EQ(fractal.method.load(), kRelief);
  EXPECT_EQ(fractal.reliefAmount.load(), 100);
  EXPECT_EQ(fractal.maxIterations, 100);
  EXPECT_TRUE(fractal.integerAlgorithm);
  EXPECT_EQ(fractal.real0, 0.0);
  EXPECT_EQ(fractal.imag0, 0.0);

  MandelbrotFractal mandelbrot(surface, env.host);
  JuliaFractal julia(surface, env.host);
  EXPECT_EQ(mandelbrot.typeName, L"Mandelbrot");
  EXPECT_EQ(julia.typeName, L"Julia");
  EXPECT_EQ(mandelbrot.typeId, kMandelbrotId);
  EXPECT_EQ(mandelbrot.fileTypeId, kMandelbrotId);
  EXPECT_EQ(julia.typeId, kJuliaId);
  EXPECT_EQ(julia.fileTypeId, kJuliaId);
}

// CountColors replaces IterationColor's division by a multiplication: the
// same colour for every count, palette size and limit, fallback and black too.
TEST_F(complex_fractal, count_colors_give_the_iteration_colors) {
  MemorySurface surface(8, 8);
  ProbeFractal fractal(surface, env.host);
  fractal.palette.fallbackColor = 0x00123456;
  const int sizes[] = {0, 1, 3, 7, 255, 256, 1000};
  const int limits[] = {1, 2, 100, 2147483647};
  const int counts[] = {0,     1,        2,          6,          7,         99,   100,
                        101,   254,      255,        256,        999,       1000, 65535,
                        65536, 16777216, 1000000007, 2147483646, 2147483647};
  for (const int size : sizes) {
    std::vector<Colorref> colors(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
      colors[static_cast<std::size_t>(i)] = MakeRgb(i % 256, i / 256, 7);
    fractal.palette.SetColors(colors.data(), size);
    for (const int limit : limits) {
      fractal.maxIterations = limit;
      const CountColors countColors(fractal.palette, limit);
      for (const int n : counts) {
        EXPECT_EQ(countColors(n), fractal.IterationColor(n))
            << "palette " << size << ", limit " << limit << ", count " << n;
      }
    }
  }
}

TEST_F(complex_fractal, type_name_is_cut_to_its_capacity) {
  MemorySurface surface(8, 8);
  struct ShortName : MandelbrotFractal {
    using MandelbrotFractal::MandelbrotFractal;
    static std::wstring Load(int id, int capacity) { return LoadTypeName(id, capacity); }
  };
  EXPECT_EQ(ShortName::Load(505, 5), L"Mand");
  EXPECT_EQ(ShortName::Load(505, 80), L"Mandelbrot");
  EXPECT_EQ(ShortName::Load(-1, 80), L"");
}

// The stored text after the defaults, on the handheld's 240 x 268 surface.
// The corners are the default corners widened in y (Mandelbrot) or in x
// (Julia) about their centre to the surface's aspect ratio.
TEST_F(complex_fractal, default_parameter_texts) {
  struct Case {
    int typeId;
    const wchar_t* name;
    const wchar_t* text;
  } const cases[] = {
      {kMandelbrotId, L"Mandelbrot", L"-2.100000,-1.715833,1.000000,1.745833,200,0,0,1,1,100"},
      {kJuliaId, L"Julia", L"-2.228358,-2.600000,2.428358,2.600000,200,-0.7,0.3,1,1,100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySurface surface(240, 268);
    OwnedFractal<ComplexFractal> fractal;
    if (c.typeId == kMandelbrotId) {
      fractal = MakeFractal<MandelbrotFractal>(surface, env.host);
    } else {
      fractal = MakeFractal<JuliaFractal>(surface, env.host);
    }
    fractal->reliefAmount = 3;
    fractal->LoadDefaults();
    EXPECT_EQ(StoredText(c.name), L"<missing>") << "the defaults alone store nothing";
    fractal->StopCalculation();  // a stop stores the text
    EXPECT_EQ(StoredText(c.name), c.text);
  }
}

TEST_F(complex_fractal, mandelbrot_and_julia_roles_of_the_pixel) {
  MemorySurface surface(8, 8);
  MandelbrotFractal mandelbrot(surface, env.host);
  JuliaFractal julia(surface, env.host);
  for (bool integer : {true, false}) {
    SCOPED_TRACE(integer);
    mandelbrot.maxIterations = 200;
    mandelbrot.integerAlgorithm = integer;
    EXPECT_EQ(mandelbrot.IteratePoint(0, 0), 200);
    EXPECT_EQ(mandelbrot.IteratePoint(-2.1, 0), 2);
    mandelbrot.real0 = 3.0;  // perturbed start value outside the circle
    EXPECT_EQ(mandelbrot.IteratePoint(0, 0), 1);
    mandelbrot.real0 = 0.0;

    julia.maxIterations = 200;
    julia.integerAlgorithm = integer;
    julia.real0 = -2.1;  // c
    EXPECT_EQ(julia.IteratePoint(0, 0), 2);
    EXPECT_EQ(julia.IteratePoint(3, 0), 1);
    julia.real0 = 0.0;
    EXPECT_EQ(julia.IteratePoint(0.5, -0.5), 200);
  }
}

TEST_F(complex_fractal, simple_visits_columns_top_down_and_counts) {
  RecordingSurface surface(5, 4);
  ProbeFractal fractal(surface, env.host);
  fractal.method = kSimple;
  fractal.count = [](int c, int r) { return 1 + c + 10 * r; };
  RunSynchronously(fractal);

  std::vector<std::pair<int, int>> expected;
  for (int c = 0; c < 5; ++c) {
    for (int r = 0; r < 4; ++r) expected.emplace_back(c, r);
  }
  EXPECT_EQ(fractal.visits, expected);
  EXPECT_EQ(fractal.points.load(), 20u);
  unsigned sum = 0;
  for (const auto& [c, r] : expected) sum += 1u + static_cast<unsigned>(c + 10 * r);
  EXPECT_EQ(fractal.iterations.load(), sum);
  EXPECT_EQ(surface.Shown().Pixel(2, 3), fractal.palette.ColorAt(33));
  EXPECT_EQ(fractal.picture.Pixel(2, 3), fractal.palette.ColorAt(33));
  EXPECT_TRUE(surface.fills.empty());
}

// Simple sizes its calls by their iterations: slow pixels go to the kernel a
// part of a column at a time, so that the window sees the picture grow while
// they are computed, fast ones many columns at once, so that the lanes stay
// busy. Either way the order, the picture and the counts are unchanged.
TEST_F(complex_fractal, simple_sizes_its_calls_by_their_iterations) {
  struct Case {
    const char* name;
    int count;  // of every pixel
    int width, height;
    int largestCall;
  } const cases[] = {
      {"slow", 1000000, 5, 300, ComplexFractal::kFewestPixelsPerCall},
      {"fast", 1, 40, 30, ComplexFractal::kColumnsPerCall * 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface surface(c.width, c.height);
    RunLoggingProbe fractal(surface, env.host);
    fractal.method = kSimple;
    fractal.maxIterations = 2 * c.count;
    fractal.count = [&c](int, int) { return c.count; };
    RunSynchronously(fractal);

    ASSERT_FALSE(fractal.runs.empty());
    EXPECT_EQ(*std::max_element(fractal.runs.begin(), fractal.runs.end()), c.largestCall);
    // Starting small and growing at most twofold: a cheap stretch sends at
    // most twice its last call into the slow pixels after it.
    EXPECT_LE(fractal.runs.front(), ComplexFractal::kFewestPixelsPerCall);
    for (std::size_t i = 1; i < fractal.runs.size(); ++i) {
      EXPECT_LE(fractal.runs[i], 2 * fractal.runs[i - 1]) << "call " << i;
    }
    std::vector<std::pair<int, int>> expected;
    for (int column = 0; column < c.width; ++column) {
      for (int row = 0; row < c.height; ++row) expected.emplace_back(column, row);
    }
    EXPECT_EQ(fractal.visits, expected);
    const auto pixels = static_cast<std::uint32_t>(c.width * c.height);
    EXPECT_EQ(fractal.points.load(), pixels);
    EXPECT_EQ(fractal.iterations.load(), pixels * static_cast<std::uint32_t>(c.count));
    EXPECT_EQ(surface.pixels, static_cast<long>(pixels));
    EXPECT_EQ(surface.CountColor(fractal.palette.ColorAt(static_cast<unsigned>(c.count))),
              static_cast<int>(pixels));
  }
}

TEST_F(complex_fractal, unknown_method_calculates_like_simple) {
  RecordingSurface surface(3, 3);
  ProbeFractal fractal(surface, env.host);
  fractal.SetMethod(7);
  EXPECT_EQ(fractal.method.load(), 7);
  RunSynchronously(fractal);
  ASSERT_EQ(fractal.visits.size(), 9u);
  EXPECT_EQ(fractal.visits[1], std::make_pair(0, 1));
}

TEST_F(complex_fractal, relief_visits_diagonals_from_the_bottom_left) {
  RecordingSurface surface(4, 3);
  ProbeFractal fractal(surface, env.host);
  fractal.method = kRelief;
  RunSynchronously(fractal);

  // Diagonal index c - r + H - 1, each diagonal from its upper-left end.
  std::vector<std::pair<int, int>> expected;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) expected.emplace_back(c, r);
  }
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return a.first - a.second < b.first - b.second;
  });
  EXPECT_EQ(fractal.visits, expected);
  EXPECT_EQ(fractal.visits.front(), std::make_pair(0, 2));
  EXPECT_EQ(fractal.visits.back(), std::make_pair(3, 0));
}

TEST_F(complex_fractal, relief_shades_against_the_upper_left_neighbour) {
  RecordingSurface surface(4, 4);
  ProbeFractal fractal(surface, env.host);
  fractal.method = kRelief;
  fractal.maxIterations = 100;
  fractal.reliefAmount = 60;
  // Main diagonal 5, 7, 7, 3; the one above it black then 9; the one below
  // 4 then two blacks; everything else 2.
  fractal.count = [](int c, int r) {
    if (c == r) return c == 0 ? 5 : c == 3 ? 3 : 7;
    if (c == 1 && r == 0) return 2;
    if (c == 2 && r == 1) return 100;
    if (c == 3 && r == 2) return 9;
    if (c == 0 && r == 1) return 4;
    if (c == 1 && r == 2) return 100;
    if (c == 2 && r == 3) return 100;
    return 2;
  };
  RunSynchronously(fractal);

  const Palette& palette = fractal.palette;
  const auto at = [&](int c, int r) { return surface.Shown().Pixel(c, r); };
  EXPECT_EQ(at(0, 0), palette.ColorAt(5));               // first of its diagonal
  EXPECT_EQ(at(1, 1), Lighten(palette.ColorAt(7), 60));  // more than its neighbour
  EXPECT_EQ(at(2, 2), palette.ColorAt(7));               // equal
  EXPECT_EQ(at(3, 3), Darken(palette.ColorAt(3), 60));   // fewer
  EXPECT_EQ(at(2, 1), kBlack);                           // black is never shaded
  EXPECT_EQ(at(3, 2), Darken(palette.ColorAt(9), 60));   // compared with 100
  EXPECT_EQ(at(0, 1), palette.ColorAt(4));
  EXPECT_EQ(at(1, 2), kBlack);
  EXPECT_EQ(at(2, 3), kBlack);
  EXPECT_EQ(at(0, 3), palette.ColorAt(2));  // single-pixel diagonals stay plain
  EXPECT_EQ(at(3, 0), palette.ColorAt(2));
  EXPECT_NE(Lighten(palette.ColorAt(7), 60), palette.ColorAt(7));
  EXPECT_NE(Darken(palette.ColorAt(3), 60), palette.ColorAt(3));
}

TEST_F(complex_fractal, relief_amount_zero_draws_the_simple_picture) {
  MemorySurface simpleSurface(40, 30);
  MemorySurface reliefSurface(40, 30);
  MandelbrotFractal simple(simpleSurface, env.host);
  MandelbrotFractal relief(reliefSurface, env.host);
  for (MandelbrotFractal* f : {&simple, &relief}) f->LoadDefaults();
  simple.SetMethod(kSimple);
  relief.SetMethod(kRelief);
  relief.reliefAmount = 0;
  RunSynchronously(simple);
  RunSynchronously(relief);
  EXPECT_EQ(simpleSurface.Shown().Pixels(), reliefSurface.Shown().Pixels());

  relief.reliefAmount = 100;
  RunSynchronously(relief);
  EXPECT_NE(simpleSurface.Shown().Pixels(), reliefSurface.Shown().Pixels());
}

TEST_F(complex_fractal, tesseral_fills_a_uniform_border_without_its_interior) {
  RecordingSurface surface(8, 8);
  ProbeFractal fractal(surface, env.host);
  fractal.method = kTesseral;
  fractal.maxIterations = 100;
  // Every 4 x 4 quadrant has a border of count 5; the top-left interior holds
  // detail the border does not show.
  fractal.count = [](int c, int r) { return (c == 1 || c == 2) && (r == 1 || r == 2) ? 50 : 5; };
  RunSynchronously(fractal);

  EXPECT_EQ(fractal.points.load(), 4u * 12u);  // four borders of 12 pixels
  EXPECT_EQ(fractal.iterations.load(), 4u * 12u * 5u);
  for (const auto& visit : fractal.visits) {
    EXPECT_FALSE((visit.first == 1 || visit.first == 2) &&
                 (visit.second == 1 || visit.second == 2));
  }
  ASSERT_EQ(surface.fills.size(), 4u);
  EXPECT_EQ(surface.fills[0].left, 0);
  EXPECT_EQ(surface.fills[0].top, 0);
  EXPECT_EQ(surface.fills[0].right, 4);
  EXPECT_EQ(surface.fills[0].bottom, 4);
  EXPECT_EQ(surface.CountColor(fractal.palette.ColorAt(5)), 64);
  EXPECT_EQ(fractal.picture.Pixel(1, 1), fractal.palette.ColorAt(5));
}

TEST_F(complex_fractal, tesseral_recurses_where_the_border_differs) {
  RecordingSurface surface(8, 8);
  ProbeFractal fractal(surface, env.host);
  fractal.method = kTesseral;
  fractal.maxIterations = 100;
  // One border pixel of the top-right quadrant differs, as does its interior.
  fractal.count = [](int c, int r) {
    if (c == 5 && r == 0) return 7;
    if (c == 6 && r == 2) return 9;
    return 100;  // inside the set
  };
  RunSynchronously(fractal);

  // Three black blocks, then the top-right border and its 2 x 2 interior.
  EXPECT_EQ(fractal.points.load(), 4u * 12u + 4u);
  ASSERT_EQ(surface.fills.size(), 3u);
  EXPECT_EQ(surface.CountColor(kUnpainted), 0);
  EXPECT_EQ(surface.Shown().Pixel(5, 0), fractal.palette.ColorAt(7));
  EXPECT_EQ(surface.Shown().Pixel(6, 2), fractal.palette.ColorAt(9));
  EXPECT_EQ(surface.CountColor(kBlack), 62);
  // The top-right border starts at its corner and goes down the left edge.
  EXPECT_EQ(fractal.visits[12], std::make_pair(4, 0));
  EXPECT_EQ(fractal.visits[13], std::make_pair(4, 1));
}

TEST_F(complex_fractal, tesseral_covers_odd_sizes) {
  for (const auto& [w, h] :
       {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{37, 23}, std::pair{2, 3}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    RecordingSurface surface(w, h);
    MandelbrotFractal fractal(surface, env.host);
    fractal.LoadDefaults();
    fractal.SetMethod(kTesseral);
    RunSynchronously(fractal);
    EXPECT_EQ(surface.CountColor(kUnpainted), 0);
    EXPECT_GE(fractal.points.load(), std::min(w * h, 2 * (w + h) - 4 > 0 ? 2 * (w + h) - 4 : 1));
  }
}

TEST_F(complex_fractal, one_iteration_draws_every_method_black) {
  for (int method : {kSimple, kRelief, kTesseral}) {
    SCOPED_TRACE(method);
    RecordingSurface surface(30, 20);
    MandelbrotFractal fractal(surface, env.host);
    fractal.LoadDefaults();
    fractal.SetMaxIterations(1);
    fractal.SetMethod(method);
    RunSynchronously(fractal);
    EXPECT_EQ(surface.CountColor(kBlack), 600);
    EXPECT_EQ(fractal.iterations.load(), fractal.points.load());
  }
}

TEST_F(complex_fractal, stop_mid_way_keeps_what_is_drawn) {
  for (int method : {kSimple, kRelief, kTesseral}) {
    SCOPED_TRACE(method);
    RecordingSurface surface(40, 30);
    MandelbrotFractal fractal(surface, env.host);
    fractal.LoadDefaults();
    fractal.SetMethod(method);
    fractal.picture.FillRect(PixelRect{0, 0, 40, 30}, kUnpainted);
    surface.fractal = &fractal;
    surface.stopAfter = 137;
    fractal.running = true;
    EXPECT_EQ(fractal.Calculate(), 0);

    EXPECT_TRUE(surface.stopped);
    if (method == kTesseral) {
      // The first pixel of a rectangle and the fill of a finished border are
      // not preceded by a stop test: at most one of them may follow.
      EXPECT_LE(surface.drawsAfterStop, 1);
      EXPECT_LE(fractal.points.load(), static_cast<std::uint32_t>(surface.stoppedAt) + 1);
    } else if (method == kRelief) {
      // A block of diagonals passes all its tests before its rows are shown:
      // the rest of the block in which the stop came follows it, no more.
      EXPECT_LE(fractal.points.load(), static_cast<std::uint32_t>(surface.stoppedAt) +
                                           ComplexFractal::kColumnsPerCall * 30);
      EXPECT_EQ(surface.CountColor(kUnpainted), 40 * 30 - surface.pixels);
    } else {
      EXPECT_EQ(surface.drawsAfterStop, 0);
      EXPECT_EQ(fractal.points.load(), static_cast<std::uint32_t>(surface.stoppedAt));
    }
    EXPECT_EQ(surface.pixels, fractal.points.load());
    if (method != kRelief) {
      EXPECT_GT(surface.CountColor(kUnpainted), 40 * 30 - surface.stoppedAt - 200);
    }
    EXPECT_EQ(surface.Shown().Pixels(), fractal.picture.Pixels());
  }
}

TEST_F(complex_fractal, max_iterations_below_one_is_ignored) {
  MemorySurface surface(8, 8);
  ProbeFractal fractal(surface, env.host);
  fractal.SetMaxIterations(0);
  EXPECT_EQ(fractal.maxIterations, 100);
  fractal.SetMaxIterations(-5);
  EXPECT_EQ(fractal.maxIterations, 100);
  fractal.SetMaxIterations(1);
  EXPECT_EQ(fractal.maxIterations, 1);
  fractal.SetComplexParameters(0, 1.5, -2.5, false);
  EXPECT_EQ(fractal.maxIterations, 1);
  EXPECT_EQ(fractal.real0, 1.5);
  EXPECT_EQ(fractal.imag0, -2.5);
  EXPECT_FALSE(fractal.integerAlgorithm);
}

TEST_F(complex_fractal, load_parameters_applies_ten_fields) {
  MemorySurface surface(240, 268);
  auto fractal = MakeFractal<MandelbrotFractal>(surface, env.host);  // its deleter ends the thread
  fractal->settings.WriteString(L"Mandelbrot", L"-2,-2,2,2,0,0.25,-0.5,0,2,300");
  EXPECT_TRUE(fractal->LoadParameters());
  EXPECT_EQ(fractal->view.xmin, -2.0);
  EXPECT_EQ(fractal->view.xmax, 2.0);
  EXPECT_EQ(fractal->view.ymin, -2.2333333333333334);  // widened to the aspect ratio
  EXPECT_EQ(fractal->maxIterations, 100);              // 0 is ignored
  EXPECT_EQ(fractal->real0, 0.25);
  EXPECT_EQ(fractal->imag0, -0.5);
  EXPECT_FALSE(fractal->integerAlgorithm);
  EXPECT_EQ(fractal->method.load(), kTesseral);
  EXPECT_EQ(fractal->reliefAmount.load(), 44);  // 300 modulo 256

  fractal->settings.WriteString(L"Mandelbrot", L"-2,-2,2,2,50,0,0,7,-1,-1");
  EXPECT_TRUE(fractal->LoadParameters());
  EXPECT_TRUE(fractal->integerAlgorithm);
  EXPECT_EQ(fractal->method.load(), -1);
  EXPECT_EQ(fractal->reliefAmount.load(), 255);
}

TEST_F(complex_fractal, load_parameters_with_nine_fields_changes_nothing) {
  MemorySurface surface(240, 268);
  MandelbrotFractal fractal(surface, env.host);
  const ViewWindow before = fractal.view;
  const wchar_t* nine = L"-2,-2,2,2,300,0.25,-0.5,0,2";
  fractal.settings.WriteString(L"Mandelbrot", nine);
  EXPECT_TRUE(fractal.LoadParameters());
  EXPECT_TRUE(fractal.view.Equals(before));
  EXPECT_EQ(fractal.maxIterations, 100);
  EXPECT_EQ(fractal.real0, 0.0);
  EXPECT_EQ(fractal.method.load(), kRelief);
  EXPECT_TRUE(fractal.integerAlgorithm);
  EXPECT_EQ(StoredText(L"Mandelbrot"), nine);  // no stop, so nothing was rewritten
}

TEST_F(complex_fractal, load_parameters_fails_on_missing_or_too_long_text) {
  MemorySurface surface(240, 268);
  auto fractal = MakeFractal<MandelbrotFractal>(surface, env.host);  // its deleter ends the thread
  EXPECT_FALSE(fractal->LoadParameters());

  // 126 characters fit the 255 bytes with the terminator; 127 do not.
  std::wstring text = L"-2,-2,2,2,300,0,0,1,0,100";
  text.resize(126, L' ');
  fractal->settings.WriteString(L"Mandelbrot", (text + L" ").c_str());
  EXPECT_FALSE(fractal->LoadParameters());
  EXPECT_EQ(fractal->maxIterations, 100);
  fractal->settings.WriteString(L"Mandelbrot", text.c_str());
  EXPECT_TRUE(fractal->LoadParameters());
  EXPECT_EQ(fractal->maxIterations, 300);
}

TEST_F(complex_fractal, save_then_load_keeps_six_decimals_of_the_view) {
  MemorySurface surface(240, 268);
  auto fractal = MakeFractal<MandelbrotFractal>(surface, env.host);  // its deleter ends the thread
  fractal->view.SetCorners(-0.7436438870, 0.1318259040, -0.7436438860, 0.1318259050);
  fractal->SaveParameters();
  EXPECT_TRUE(fractal->LoadParameters());
  EXPECT_EQ(fractal->view.xmin, fractal->view.xmax);  // narrower than 1e-6: collapsed
  EXPECT_EQ(fractal->view.xmin, -0.743644);
}

// The dialog's change reaches the settings at once, not at the next stop;
// the view it does not edit stays exactly as it was.
TEST_F(complex_fractal, set_parameters_stores_the_new_text_and_keeps_the_view) {
  MemorySurface surface(24, 20);
  JuliaFractal fractal(surface, env.host);
  fractal.LoadDefaults();
  const ViewWindow view = fractal.view;
  ComplexParameters p = fractal.Parameters();
  p.maxIterations = 50;
  p.method = kSimple;
  p.reliefAmount = 300;
  p.corners.xmin = 99;  // not the dialog's field
  fractal.SetParameters(p);
  const std::wstring text = StoredText(L"Julia");
  fractal.StopCalculation();
  ComplexParameters stored;
  ASSERT_TRUE(ParseComplexParameterText(text, &stored));
  EXPECT_EQ(stored.maxIterations, 50);
  EXPECT_EQ(stored.method, kSimple);
  EXPECT_EQ(stored.reliefAmount, 44);  // wrapped
  EXPECT_EQ(fractal.view.xmin, view.xmin);
  EXPECT_EQ(fractal.view.ymax, view.ymax);
}

TEST_F(complex_fractal, set_default_parameters_keeps_the_method) {
  MemorySurface surface(24, 20);
  auto fractal = MakeFractal<JuliaFractal>(surface, env.host);  // its deleter ends the thread
  fractal->SetMethod(kTesseral);
  fractal->reliefAmount = 9;
  fractal->SetComplexParameters(17, 1.0, 1.0, false);
  fractal->SetDefaultParameters();
  EXPECT_EQ(fractal->method.load(), kTesseral);
  EXPECT_EQ(fractal->maxIterations, 200);
  EXPECT_EQ(fractal->real0, -0.7);
  EXPECT_EQ(fractal->imag0, 0.3);
  EXPECT_TRUE(fractal->integerAlgorithm);
  EXPECT_EQ(fractal->reliefAmount.load(), 100);
}

TEST_F(complex_fractal, set_default_view_can_be_undone) {
  MemorySurface surface(240, 268);
  MandelbrotFractal fractal(surface, env.host);
  const ViewWindow before = fractal.view;
  fractal.SetDefaultView();
  fractal.StopCalculation();
  EXPECT_EQ(fractal.historyCount, 1);
  EXPECT_TRUE(fractal.history[0].Equals(before));
  EXPECT_EQ(fractal.view.xmin, -2.1);
  EXPECT_EQ(fractal.view.ymax, 1.7458333333333331);
  fractal.PopZoomHistory();
  EXPECT_TRUE(fractal.view.Equals(before));
}

TEST_F(complex_fractal, clear_surface_keeps_the_old_picture) {
  RecordingSurface surface(6, 6);
  ProbeFractal fractal(surface, env.host);
  fractal.ClearSurface();
  EXPECT_EQ(surface.CountColor(kUnpainted), 36);
}

TEST_F(complex_fractal, thread_draws_the_same_picture_as_a_direct_call) {
  MemorySurface threaded(64, 48);
  MemorySurface direct(64, 48);
  MandelbrotFractal reference(direct, env.host);
  reference.LoadDefaults();
  RunSynchronously(reference);

  MandelbrotFractal fractal(threaded, env.host);
  fractal.SetDefaultParameters();  // starts a calculation
  fractal.SetDefaultView();        // stops it and starts the one we check
  ASSERT_TRUE(WaitUntil([&] { return fractal.finished.load(); }));
  EXPECT_FALSE(fractal.running.load());
  EXPECT_EQ(fractal.points.load(), 64u * 48u);
  EXPECT_EQ(fractal.iterations.load(), reference.iterations.load());
  EXPECT_EQ(threaded.Shown().Pixels(), direct.Shown().Pixels());
  EXPECT_EQ(fractal.picture.Pixels(), direct.Shown().Pixels());
}

TEST_F(complex_fractal, destroying_a_running_fractal_ends_its_thread_first) {
  MemorySurface surface(400, 300);
  auto fractal = MakeFractal<MandelbrotFractal>(surface, env.host);
  fractal->SetDefaultView();
  fractal->SetComplexParameters(1000000, 0.0, 0.0, false);
  ASSERT_TRUE(fractal->running.load());
  ASSERT_TRUE(WaitUntil([&] { return fractal->points.load() > 0; }));
  fractal.reset();  // must neither hang nor touch the destroyed derived part
  SUCCEED();
}

namespace {
// Every pixel at (-1.8, 0): an orbit that neither escapes nor repeats, at the
// largest limit the parameters accept.
void AimAtRestlessPoint(ComplexFractal& fractal, bool integer, int method) {
  ComplexParameters p = fractal.Parameters();
  p.corners = PlaneRect{-1.8, 0.0, -1.8, 0.0};
  p.maxIterations = 2147483647;
  p.real0 = 0.0;
  p.imag0 = 0.0;
  p.integerAlgorithm = integer ? 1 : 0;
  p.method = method;
  fractal.ApplyParameters(p);
}

// StopCalculation on another thread, with a watchdog far beyond a prompt stop
// (microseconds) and far below the point's own length (seconds natively);
// true when it returned in time. It is always joined.
bool StopsPromptly(Fractal& fractal) {
  std::promise<void> done;
  std::future<void> returned = done.get_future();
  std::thread stopper([&] {
    fractal.StopCalculation();
    done.set_value();
  });
  const bool prompt = returned.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  stopper.join();
  return prompt;
}
}  // namespace

// A stop reaches into the iteration of a point: the point cut short is
// neither drawn nor counted, and the thread ends without finishing it (it
// would take seconds otherwise, and then be counted).
TEST_F(complex_fractal, stop_ends_a_point_of_any_length) {
  for (bool integer : {false, true}) {
    for (int method : {kSimple, kRelief, kTesseral}) {
      SCOPED_TRACE(testing::Message() << "integer " << integer << " method " << method);
      RecordingSurface surface(4, 3);
      MandelbrotFractal fractal(surface, env.host);
      AimAtRestlessPoint(fractal, integer, method);
      fractal.StartCalculation();
      ASSERT_TRUE(fractal.HasThread() || fractal.finished.load());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it get into the point
      EXPECT_TRUE(StopsPromptly(fractal));
      EXPECT_TRUE(fractal.finished.load());
      EXPECT_EQ(fractal.points.load(), 0u);
      EXPECT_EQ(fractal.iterations.load(), 0u);
      EXPECT_EQ(surface.pixels, 0);
      EXPECT_EQ(surface.CountColor(kUnpainted), 12);
    }
  }
}
