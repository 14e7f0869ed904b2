// The production escape-time path against a plain reference kept here: one
// pixel at a time, the iteration as written, the three orders as described.
// Every drawing call (pixel or fill, in order), both pictures and both
// statistics counters must match exactly, with each of the kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "complex/escape_kernels.h"
#include "complex/escape_kernels_q28.h"
#include "complex/escape_time.h"
#include "complex/julia_fractal.h"
#include "complex/mandelbrot_fractal.h"
#include "tests/support/fakes.h"

namespace {

struct DrawCall {
  bool fill;
  PixelRect rect;  // a pixel is the rectangle (x, y, x, y)
  Colorref color;
  int hold = 0;  // the production's calls between two of its kernel calls
  bool operator==(const DrawCall& o) const {
    return fill == o.fill && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom && color == o.color;
  }
};

// Records every drawing call, a run of plotted pixels as the pixel calls it
// stands for; can clear `running` after a number of pixels. The pixels of a
// run passed their stop tests before the call, so the stop is seen from the
// end of the call on (stoppedAt). Relief shows a block of diagonals in
// several calls (a row each) after the tests of all its pixels, so there the
// stop is seen from the end of the block: the next kernel call (EndHold) or
// the end. Several workers draw on it at once (without the drawing lock),
// hence its own.
class CallLog : public MemorySurface {
 public:
  using MemorySurface::MemorySurface;
  void SetPixel(int x, int y, Colorref color) override {
    std::lock_guard<std::mutex> lock(mutex);
    Record(x, y, color);
    EndCall();
  }
  void ShowPlotted(const Picture& picture, int x, int y, int w, int h) override {
    std::lock_guard<std::mutex> lock(mutex);
    for (int j = 0; j < w; ++j) {
      for (int i = 0; i < h; ++i) Record(x + j, y + i, picture.Pixel(x + j, y + i));
    }
    EndCall();
  }
  void FillRect(const PixelRect& rect, Colorref color) override {
    std::lock_guard<std::mutex> lock(mutex);
    MemorySurface::FillRect(rect, color);
    calls.push_back({true, rect, color, hold});
  }
  // A stop that comes while the kernel computes pixels not yet drawn.
  void StopNow() {
    std::lock_guard<std::mutex> lock(mutex);
    fractal->running = false;
    stoppedAt = pixels;
  }
  void EndHold() {
    std::lock_guard<std::mutex> lock(mutex);
    ++hold;
    if (blocksSpanCalls) StopSeen();
  }
  std::vector<DrawCall> calls;
  Fractal* fractal = nullptr;
  long stopAfter = -1;
  long pixels = 0;
  long stoppedAt = -1;
  bool blocksSpanCalls = false;
  int hold = 0;
  long stopInKernelCall = -1;        // after that kernel call, counted from 1
  std::atomic<long> kernelCalls{0};  // workers call the kernel at once
  std::mutex mutex;

 private:
  void Record(int x, int y, Colorref color) {
    MemorySurface::SetPixel(x, y, color);
    calls.push_back({false, {x, y, x, y}, color, hold});
    if (fractal != nullptr && ++pixels == stopAfter) fractal->running = false;
  }
  void EndCall() {
    if (!blocksSpanCalls) StopSeen();
  }
  void StopSeen() {
    if (stopAfter >= 0 && pixels >= stopAfter && stoppedAt < 0) stoppedAt = pixels;
  }
};

struct Case {
  const char* name;
  bool julia;
  double x1, y1, x2, y2;
  double real0, imag0;
};

// ---- The reference ----

int ReferenceDouble(double zr, double zi, double cr, double ci, int maxIterations) {
  int i = 0;
  for (;;) {
    if (i >= maxIterations) return i;
    const double zr2 = zr * zr;
    const double zi2 = zi * zi;
    i = i + 1;
    const double newZi = (zi * zr) * 2.0 + ci;
    const double newZr = zr2 - zi2 + cr;
    if (zr2 + zi2 >= 4.0) return i;
    zr = newZr;
    zi = newZi;
  }
}

std::int64_t ReferenceQ28(double v) { return static_cast<std::int64_t>(v * 268435456.0); }

int ReferenceInteger(double zrIn, double ziIn, double crIn, double ciIn, int maxIterations) {
  std::uint64_t zr = static_cast<std::uint64_t>(ReferenceQ28(zrIn));
  std::uint64_t zi = static_cast<std::uint64_t>(ReferenceQ28(ziIn));
  const std::uint64_t cr = static_cast<std::uint64_t>(ReferenceQ28(crIn));
  const std::uint64_t ci = static_cast<std::uint64_t>(ReferenceQ28(ciIn));
  int i = 0;
  for (;;) {
    if (i >= maxIterations) return i;
    const std::uint64_t zr2 = static_cast<std::uint64_t>(static_cast<std::int64_t>(zr * zr) >> 28);
    const std::uint64_t zi2 = static_cast<std::uint64_t>(static_cast<std::int64_t>(zi * zi) >> 28);
    i = i + 1;
    const std::uint64_t newZi =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(zr * zi) >> 27) + ci;
    const std::uint64_t newZr = cr - zi2 + zr2;
    if (zr2 + zi2 >= (std::uint64_t{1} << 30)) return i;
    zr = newZr;
    zi = newZi;
  }
}

class Reference {
 public:
  Reference(const ComplexFractal& f, const Case& c, long stopAfter)
      : f_(f), c_(c), stopAfter_(stopAfter) {}

  void Run() {
    running_ = stopAfter_ != 0;  // a stop before the first pixel
    switch (f_.method.load()) {
      case kRelief:
        Relief();
        break;
      case kTesseral:
        Area(0, 0, f_.width, f_.height);
        break;
      default:
        Simple();
        break;
    }
  }

  std::vector<DrawCall> calls;
  std::uint32_t points = 0;
  std::uint32_t iterations = 0;

 private:
  int Count(int column, int row) {
    const ViewWindow& v = f_.view;
    const double x = v.xmin + column * v.dx;
    const double y = v.ymin + static_cast<double>(v.lastRow - row - 1) * v.dy;
    const int max = f_.maxIterations;
    int n = 0;
    if (f_.integerAlgorithm) {
      n = c_.julia ? ReferenceInteger(x, y, c_.real0, c_.imag0, max)
                   : ReferenceInteger(c_.real0, c_.imag0, x, y, max);
    } else {
      n = c_.julia ? ReferenceDouble(x, y, c_.real0, c_.imag0, max)
                   : ReferenceDouble(c_.real0, c_.imag0, x, y, max);
    }
    points += 1;
    iterations += static_cast<std::uint32_t>(n);
    return n;
  }
  Colorref Color(int n) const {
    if (n >= f_.maxIterations) return kBlack;
    return f_.palette
        .colors[static_cast<unsigned>(n) % static_cast<unsigned>(f_.palette.colorCount)];
  }
  void Plot(int x, int y, Colorref color) {
    calls.push_back({false, {x, y, x, y}, color});
    if (++pixels_ == stopAfter_) running_ = false;
  }
  void Fill(int x, int y, int w, int h, Colorref color) {
    calls.push_back({true, {x, y, x + w, y + h}, color});
  }

  void Simple() {
    for (int c = 0; c < f_.width; ++c) {
      for (int r = 0; r < f_.height; ++r) {
        if (!running_) return;
        Plot(c, r, Color(Count(c, r)));
      }
    }
  }

  void Relief() {
    const int W = f_.width;
    const int H = f_.height;
    const unsigned amount = f_.reliefAmount.load();
    for (int d = 0; d <= W + H - 2; ++d) {
      if (!running_) return;
      int c = d < H ? 0 : d - H + 1;
      int r = d < H ? H - 1 - d : 0;
      int p = 0;
      bool first = true;
      for (; c < W && r < H; ++c, ++r) {
        if (!running_) return;
        const int n = Count(c, r);
        Colorref color = kBlack;
        if (n < f_.maxIterations) {
          color = Color(n);
          if (!first && n > p) color = Lighten(color, amount);
          if (!first && n < p) color = Darken(color, amount);
        }
        Plot(c, r, color);
        p = n;
        first = false;
      }
    }
  }

  void Area(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const int hw = w / 2, rw = w - hw, hh = h / 2, rh = h - hh;
    const int q[4][4] = {
        {x, y, hw, hh}, {x + hw, y, rw, hh}, {x, y + hh, hw, rh}, {x + hw, y + hh, rw, rh}};
    for (int i = 0; i < 4; ++i) {
      if (!Border(q[i][0], q[i][1], q[i][2], q[i][3])) {
        Area(q[i][0] + 1, q[i][1] + 1, q[i][2] - 2, q[i][3] - 2);
      }
      if (i < 3 && !running_) return;
    }
  }

  bool Border(int x, int y, int w, int h) {
    if (w == 1 && h == 1) {
      Plot(x, y, Color(Count(x, y)));
      return true;
    }
    if (w == 1 || h == 1) {
      const int length = w == 1 ? h : w;
      for (int k = 0; k < length; ++k) {
        if (!running_) return true;
        const int c = w == 1 ? x : x + k;
        const int r = w == 1 ? y + k : y;
        Plot(c, r, Color(Count(c, r)));
      }
      return true;
    }
    const int n0 = Count(x, y);
    Plot(x, y, Color(n0));
    bool uniform = true;
    struct Edge {
      int c, r, dc, dr, length;
    };
    const Edge edges[4] = {{x, y + 1, 0, 1, h - 1},
                           {x + 1, y + h - 1, 1, 0, w - 1},
                           {x + w - 1, y + 1, 0, 1, h - 2},
                           {x + 1, y, 1, 0, w - 1}};
    for (const Edge& e : edges) {
      for (int k = 0; k < e.length; ++k) {
        if (!running_) return true;
        const int n = Count(e.c + k * e.dc, e.r + k * e.dr);
        Plot(e.c + k * e.dc, e.r + k * e.dr, Color(n));
        if (n != n0) uniform = false;
      }
    }
    if (!uniform) return false;
    Fill(x, y, w, h, Color(n0));
    return true;
  }

  const ComplexFractal& f_;
  const Case& c_;
  long stopAfter_;
  bool running_ = true;
  long pixels_ = 0;
};

// ---- The table ----

const Case kCases[] = {
    {"mandelbrot_default", false, -2.1, -1.69, 1.0, 1.72, 0.0, 0.0},
    {"mandelbrot_issue_view", false, -2.5, -1.3125, 1.0, 1.3125, 0.0, 0.0},
    {"mandelbrot_deep_zoom", false, -0.743643887037151, 0.131825904205330, -0.743643886037151,
     0.131825905205330, 0.0, 0.0},
    {"mandelbrot_inside_the_set", false, -0.3, -0.2, 0.1, 0.2, 0.0, 0.0},
    {"mandelbrot_period_three_bulb", false, -0.14, 0.85, -0.10, 0.89, 0.0, 0.0},
    {"mandelbrot_other_start", false, -2.0, -1.5, 1.0, 1.5, 0.3, -0.2},
    {"julia_default", true, -2.0, -2.6, 2.2, 2.6, -0.7, 0.3},
    {"julia_rabbit", true, -1.5, -1.5, 1.5, 1.5, -0.123, 0.745},
    {"julia_deep_zoom", true, 0.2, 0.2, 0.2000001, 0.2000001, -0.7, 0.3},
    // Q28 values near the edge of their range, wrapping on the first steps.
    {"mandelbrot_far_out", false, -30000.0, -20000.0, 30000.0, 20000.0, 0.0, 0.0},
};

struct Size {
  int w, h;
};

struct Run {
  std::vector<DrawCall> calls;
  std::vector<Colorref> picture;
  std::vector<Colorref> shown;
  std::uint32_t points;
  std::uint32_t iterations;
};

// A type that tells its log where each kernel call begins.
template <typename Type>
class Logged : public Type {
 public:
  Logged(CallLog& log, HostServices& host) : Type(log, host), log_(log) {}
  ~Logged() override { this->EndCalculationThread(); }
  int IterateRun(const double* x, const double* y, int count, int* counts) override {
    log_.EndHold();
    const int computed = Type::IterateRun(x, y, count, counts);
    if (++log_.kernelCalls == log_.stopInKernelCall) log_.StopNow();
    return computed;
  }

 private:
  CallLog& log_;
};

std::unique_ptr<ComplexFractal> Make(const Case& c, CallLog& surface, HostServices& host,
                                     int method, int maxIterations, bool integer) {
  std::unique_ptr<ComplexFractal> f;
  if (c.julia) {
    f = std::make_unique<Logged<JuliaFractal>>(surface, host);
  } else {
    f = std::make_unique<Logged<MandelbrotFractal>>(surface, host);
  }
  ComplexParameters p = f->Parameters();
  p.corners = PlaneRect{c.x1, c.y1, c.x2, c.y2};
  p.maxIterations = maxIterations;
  p.real0 = c.real0;
  p.imag0 = c.imag0;
  p.integerAlgorithm = integer ? 1 : 0;
  p.method = method;
  p.reliefAmount = 60;
  f->ApplyParameters(p);
  return f;
}

// Busy for a random while of up to 40 microseconds: sleeping would take far
// longer on some systems.
void SpinAWhile(std::mt19937& random) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 40);
  while (std::chrono::steady_clock::now() < end) {
  }
}

// The calculation on its own thread, suspended and resumed at random moments
// until it finishes, or stopped after `stopAfter` suspensions: each
// suspension shows what passed its tests so far, often part of a block, and
// the stop may come between any two tests. True when it was stopped.
bool CalculateWithSuspensions(ComplexFractal& f, long stopAfter) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(7 + stopAfter));
  f.StartCalculation();
  bool stopped = false;
  for (long n = 0; !f.finished.load(); ++n) {
    if (n == stopAfter) {
      f.running = false;
      stopped = true;
      break;
    }
    f.SuspendCalculation();
    SpinAWhile(random);
    f.ResumeCalculation();
    SpinAWhile(random);
  }
  EXPECT_TRUE(f.WaitUntilFinished(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  return stopped;
}

// The production calculation: to the end, or suspended at random moments
// when suspensions >= 0.
void RunProduction(ComplexFractal& f, CallLog& surface, long suspensions) {
  if (suspensions >= 0) {
    // The stop is seen wherever it came: what was drawn by then is the part
    // of the picture to compare.
    if (CalculateWithSuspensions(f, suspensions)) surface.stoppedAt = surface.pixels;
  } else {
    f.running = true;
    f.Calculate();
    f.running = false;
  }
  surface.EndHold();
}

// Several workers draw in another order: the reference's calls replayed must
// give the picture shown.
void ExpectSameShown(const Reference& reference, CallLog& surface, Size size) {
  CallLog replay(size.w, size.h);
  for (const DrawCall& call : reference.calls) {
    if (call.fill) {
      replay.FillRect(call.rect, call.color);
    } else {
      replay.SetPixel(call.rect.left, call.rect.top, call.color);
    }
  }
  EXPECT_TRUE(replay.Shown().Pixels() == surface.Shown().Pixels());
}

// One worker: the same calls in the same order.
void ExpectSameCalls(CallLog& surface, const Reference& reference, int method, Size size) {
  ASSERT_EQ(surface.calls.size(), reference.calls.size());
  if (method == kRelief) {
    // Inside one block the order of the shows is nobody's to see: compare
    // each block's pixels in the reference's order, diagonal after diagonal.
    const int h = size.h;
    std::stable_sort(surface.calls.begin(), surface.calls.end(),
                     [h](const DrawCall& a, const DrawCall& b) {
                       const int da = a.rect.left - a.rect.top + h;
                       const int db = b.rect.left - b.rect.top + h;
                       if (a.hold != b.hold) return a.hold < b.hold;
                       return da != db ? da < db : a.rect.top < b.rect.top;
                     });
  }
  for (std::size_t i = 0; i < surface.calls.size(); ++i) {
    const DrawCall& a = surface.calls[i];
    const DrawCall& b = reference.calls[i];
    ASSERT_TRUE(a == b) << "call " << i << ": (" << a.rect.left << "," << a.rect.top << ") "
                        << std::hex << a.color << " vs (" << b.rect.left << "," << b.rect.top
                        << ") " << b.color;
  }
}

// Runs production and reference alike and compares them; stopAfter < 0 runs to the end.
// threads > 1: the renderer's workers, which draw in another order; then the
// pictures and counters are compared, not the order of the calls.
void Compare(const Case& c, Size size, int method, int maxIterations, bool integer, long stopAfter,
             int threads = 1, long stopInKernelCall = -1, long suspensions = -1) {
  TestEnvironment env;
  CallLog surface(size.w, size.h);
  std::unique_ptr<ComplexFractal> f = Make(c, surface, env.host, method, maxIterations, integer);
  surface.fractal = f.get();
  surface.stopAfter = stopAfter;
  surface.blocksSpanCalls = method == kRelief;
  surface.stopInKernelCall = stopInKernelCall;
  f->calculationThreads = threads;
  RunProduction(*f, surface, suspensions);

  // The reference stops where the production's stop took effect: after the
  // call in which it came.
  Reference reference(*f, c, surface.stoppedAt);
  reference.Run();
  if (stopAfter >= 0 && surface.stoppedAt >= 0) {
    EXPECT_GE(surface.stoppedAt, stopAfter);
  }

  SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.w) + "x" + std::to_string(size.h) +
               " method " + std::to_string(method) + " max " + std::to_string(maxIterations) +
               (integer ? " Q28" : " double") + " stop " + std::to_string(stopAfter) + " threads " +
               std::to_string(threads) + " kernel stop " + std::to_string(stopInKernelCall));
  EXPECT_EQ(f->points.load(), reference.points);
  EXPECT_EQ(f->iterations.load(), reference.iterations);
  EXPECT_TRUE(f->picture.Pixels() == surface.Shown().Pixels());
  if (surface.stoppedAt < 0) {
    EXPECT_EQ(f->ShareDone(), 1.0);
  }
  if (threads > 1) {
    ExpectSameShown(reference, surface, size);
  } else {
    ExpectSameCalls(surface, reference, method, size);
  }
}

constexpr int kMethods[] = {kSimple, kRelief, kTesseral, 7};
// The lanes' first steps are 16 (double) and 32 (Q28): 24 falls past the
// double ones and within the Q28 ones, 40 a few steps past both.
constexpr int kLimits[] = {1, 2, 24, 40, 200, 5000};

// Each case runs with each kernel forced; one the processor lacks is skipped.
class escape_time_equivalence : public testing::TestWithParam<EscapeKernel> {
 protected:
  void SetUp() override {
    if (!EscapeKernelAvailable(GetParam())) GTEST_SKIP() << "not on this processor";
    SetEscapeKernelForTesting(GetParam());
  }
  void TearDown() override { ResetEscapeKernelForTesting(); }
};

TEST_P(escape_time_equivalence, every_view_order_limit_and_algorithm) {
  for (const Case& c : kCases) {
    for (int method : kMethods) {
      for (int limit : kLimits) {
        for (bool integer : {true, false}) Compare(c, {37, 29}, method, limit, integer, -1);
      }
    }
  }
}

TEST_P(escape_time_equivalence, small_and_thin_surfaces) {
  const Size sizes[] = {{1, 1}, {2, 2}, {1, 9}, {9, 1}, {3, 7}, {6, 2}, {64, 48}};
  for (const Size size : sizes) {
    for (int method : kMethods) {
      for (bool integer : {true, false}) {
        Compare(kCases[0], size, method, 200, integer, -1);
        Compare(kCases[7], size, method, 5000, integer, -1);
      }
    }
  }
}

TEST_P(escape_time_equivalence, several_workers_give_the_same_picture_and_counts) {
  const Size sizes[] = {{37, 29}, {1, 40}, {7, 3}};
  for (const Case& c : kCases) {
    for (int method : {kSimple, kRelief, kTesseral}) {
      for (bool integer : {true, false}) {
        for (int threads : {2, 5}) {
          for (const Size size : sizes) Compare(c, size, method, 5000, integer, -1, threads);
          Compare(c, {130, 97}, method, 200, integer, -1, threads);
        }
      }
    }
  }
}

// Tall surfaces at a high limit: Simple's calls then end inside a column,
// and a stop may come in the middle of one.
TEST_P(escape_time_equivalence, simple_calls_that_end_inside_a_column) {
  for (const Case& c : {kCases[3], kCases[4]}) {
    for (bool integer : {true, false}) {
      for (long stopAfter : {-1L, 1500L}) Compare(c, {3, 700}, kSimple, 5000, integer, stopAfter);
    }
  }
}

// A stop while drawing: the same calls up to the stop, nothing after, and
// only plotted pixels counted.
TEST_P(escape_time_equivalence, stop_part_way) {
  for (int method : kMethods) {
    for (long stopAfter : {1L, 2L, 40L, 333L, 1000L}) {
      for (bool integer : {true, false}) {
        Compare(kCases[1], {37, 29}, method, 200, integer, stopAfter);
        Compare(kCases[3], {37, 29}, method, 5000, integer, stopAfter);
      }
    }
  }
}

// A stop while the kernel computes a block: the stop test before its first
// pixel drops the whole block, uncounted. Relief's blocks start with short
// corner diagonals, then grow.
TEST_P(escape_time_equivalence, stop_while_a_block_is_computed) {
  for (int method : {kSimple, kRelief}) {
    for (long call : {1L, 2L, 3L, 5L}) {
      for (bool integer : {true, false}) {
        Compare(kCases[1], {37, 29}, method, 200, integer, -1, 1, call);
        Compare(kCases[3], {64, 48}, method, 1, integer, -1, 1, call);
      }
    }
  }
}

TEST_P(escape_time_equivalence, suspended_and_resumed_at_any_moment) {
  for (int method : {kSimple, kRelief, kTesseral}) {
    for (bool integer : {true, false}) {
      Compare(kCases[1], {160, 120}, method, 24, integer, -1, 1, -1, 1L << 30);
    }
  }
  // And stopped at any moment: only what passed its test is drawn and counted.
  for (int method : {kSimple, kRelief}) {
    for (long suspensions : {3L, 20L, 60L, 150L}) {
      Compare(kCases[1], {160, 120}, method, 24, false, -1, 1, -1, suspensions);
    }
  }
}

// The kernels themselves on runs that end in every way: escaping at once, a
// cycle caught at the largest limit, the limit itself, and a stop that cuts a
// restless point short, which leaves only the points before it counted (the
// lanes of the double vector kernels have all of them done by then).
TEST_P(escape_time_equivalence, a_run_ends_each_point_as_the_scalar_kernel_does) {
  constexpr int kLargestLimit = 2147483647;
  constexpr double kRestlessC = -1.8;  // bounded, never repeats within the limit
  const double x[] = {1.0, 0.0, -1.0, 3.0, -0.1, -1.77, -0.5, 0.3, -2.0, kRestlessC, 1.0};
  const double y[] = {0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0};
  constexpr int kPoints = 11;
  constexpr int kRestless = 9;
  for (bool integer : {false, true}) {
    SCOPED_TRACE(integer ? "Q28" : "double");
    std::atomic<bool> running{true};
    int counts[kPoints];
    int expected[kPoints];
    for (int limit : {1, 2, 7, 200, 5000}) {
      const EscapeSetup setup{limit, integer, false, 0.0, 0.0};
      ASSERT_EQ(EscapeCountsScalar(setup, x, y, kPoints, expected, &running), kPoints);
      ASSERT_EQ(EscapeCounts(setup, x, y, kPoints, counts, &running), kPoints);
      for (int k = 0; k < kPoints; ++k) EXPECT_EQ(counts[k], expected[k]) << limit << " " << k;
    }
    const EscapeSetup largest{kLargestLimit, integer, false, 0.0, 0.0};
    ASSERT_EQ(EscapeCountsScalar(largest, x, y, kRestless, expected, &running), kRestless);
    running = false;
    const int computed = EscapeCounts(largest, x, y, kPoints, counts, &running);
    ASSERT_GE(computed, 1);
    ASSERT_LE(computed, kRestless);
    if (GetParam() != EscapeKernel::kScalar) {
      EXPECT_EQ(computed, kRestless);
    }
    for (int k = 0; k < computed; ++k) EXPECT_EQ(counts[k], expected[k]) << k;
    EXPECT_EQ(expected[1], kLargestLimit);  // caught as a cycle, not run
  }
}

// The double kernels themselves, below the limits EscapeCounts sends to them.
using DoubleKernel = int (*)(const EscapeSetup&, const double*, const double*, int, int*,
                             const std::atomic<bool>*);
DoubleKernel DoubleKernelOf(EscapeKernel kernel) {
  return kernel == EscapeKernel::kAvx2   ? EscapeCountsAvx2
         : kernel == EscapeKernel::kSse2 ? EscapeCountsSse2
                                         : EscapeCountsScalar;
}

// A run's points through their first steps, for the double lanes or the Q28
// ones: a column of the default view near its left edge (counts from 1 to
// the limit) for every limit and run length given, against the reference;
// then points that escape within a few steps and one restless point after
// them, past the first group, and a stop: the points before it must all be
// counted, and the lanes (not the scalar kernel) count exactly those.
void CheckFirstSteps(DoubleKernel kernel, bool integer, bool lanes,
                     std::initializer_list<int> limits, std::initializer_list<int> runs) {
  const auto reference = integer ? ReferenceInteger : ReferenceDouble;
  constexpr int kPoints = 300;
  std::vector<double> x(kPoints), y(kPoints);
  for (int k = 0; k < kPoints; ++k) {
    x[k] = k % 3 == 0 ? -2.2 + 0.0005 * k : -0.75 + 0.002 * k - 0.3;
    y[k] = -1.3125 + 2.625 * k / kPoints;
  }
  x[5] = 2.5;  // escapes at the first step
  std::vector<int> counts(kPoints);
  for (bool julia : {false, true}) {
    const double real0 = julia ? -0.4 : 0.0;
    const double imag0 = julia ? 0.6 : 0.0;
    for (int limit : limits) {
      for (int run : runs) {
        SCOPED_TRACE((julia ? "julia limit " : "mandelbrot limit ") + std::to_string(limit) +
                     " run " + std::to_string(run));
        const EscapeSetup setup{limit, integer, julia, real0, imag0};
        ASSERT_EQ(kernel(setup, x.data(), y.data(), run, counts.data(), nullptr), run);
        for (int k = 0; k < run; ++k) {
          const int expected = julia ? reference(x[k], y[k], real0, imag0, limit)
                                     : reference(0.0, 0.0, x[k], y[k], limit);
          ASSERT_EQ(counts[k], expected) << k;
        }
      }
    }
  }
  constexpr int kRestless = 70;
  std::vector<double> fast(kPoints, 1.0), zero(kPoints, 0.0);
  fast[kRestless] = -1.8;  // bounded, never repeats within the limit
  const EscapeSetup largest{2147483647, integer, false, 0.0, 0.0};
  std::atomic<bool> running{false};
  const int computed = kernel(largest, fast.data(), zero.data(), kPoints, counts.data(), &running);
  if (lanes) {
    EXPECT_EQ(computed, kRestless);
  }
  ASSERT_LE(computed, kRestless);
  for (int k = 0; k < computed; ++k) ASSERT_EQ(counts[k], 3) << k;
}

// The double lanes take a run's points through their first steps in groups
// before any enters a lane: every run length around the groups' and the
// waiting room's sizes, limits at and around those first steps (the kernels
// called directly, below the limit EscapeCounts sends to the lanes).
TEST_P(escape_time_equivalence, runs_through_the_first_steps_as_the_reference) {
  CheckFirstSteps(DoubleKernelOf(GetParam()), false, GetParam() != EscapeKernel::kScalar,
                  {1, 2, 8, 15, 16, 17, 200},
                  {1, 2, 11, 12, 13, 59, 60, 61, 63, 64, 65, 77, 128, 129, 300});
}

// The Q28 lanes take them through their first steps in groups too: run
// lengths around their groups' (16) and room's (64) sizes, the Q28 kernel of
// this instruction set called directly.
TEST_P(escape_time_equivalence, q28_runs_through_the_first_steps_as_the_reference) {
  if (GetParam() == EscapeKernel::kSse2 && !__builtin_cpu_supports("sse4.1")) {
    GTEST_SKIP() << "the Q28 lanes want SSE4.1";
  }
  const DoubleKernel kernel = GetParam() == EscapeKernel::kAvx2   ? EscapeCountsQ28Avx2
                              : GetParam() == EscapeKernel::kSse2 ? EscapeCountsQ28Sse41
                                                                  : EscapeCountsScalar;
  CheckFirstSteps(kernel, true, GetParam() != EscapeKernel::kScalar,
                  {1, 2, 8, 15, 16, 17, 31, 200, 5000},
                  {1, 2, 3, 4, 5, 15, 16, 17, 31, 32, 33, 63, 64, 65, 77, 128, 129, 300});
}

// Points still going after their first steps in the main cardioid or the
// disc of period two are proven trapped there at once. Points on both sides
// of both edges, where orbits settle slowest (inside) or linger longest
// before they escape (outside), and Julia starts around the sets of a c in
// each, against the reference.
TEST_P(escape_time_equivalence, points_at_the_edges_of_the_cardioid_and_the_period_two_disc) {
  const DoubleKernel kernel = DoubleKernelOf(GetParam());
  constexpr double kPi = 3.14159265358979323846;
  std::vector<double> x, y;
  // Inside and outside mixed in every group of lanes.
  for (int k = 0; k < 24; ++k) {
    for (const double ratio : {0.5, 1.01, 0.99, 1.0001, 0.9999, 1.000001, 0.999999}) {
      // The multiplier of the fixed point (of the cycle of two) at this c.
      const double angle = 2.0 * kPi * (k + 0.37) / 24.0;
      const double lr = ratio * std::cos(angle);
      const double li = ratio * std::sin(angle);
      x.push_back(lr / 2.0 - (lr * lr - li * li) / 4.0);  // c = l/2 - l^2/4
      y.push_back(li / 2.0 - lr * li / 2.0);
      x.push_back(-1.0 + lr / 4.0);  // c = -1 + l/4
      y.push_back(li / 4.0);
    }
  }
  const int count = static_cast<int>(x.size());
  std::vector<int> counts(x.size());
  struct Setup {
    bool julia;
    double real0, imag0;
  };
  const Setup setups[] = {{false, 0.0, 0.0}, {true, -0.1, 0.6}, {true, -1.05, 0.2}};
  for (const Setup& s : setups) {
    for (int limit : {17, 200, 5000, 30000}) {
      SCOPED_TRACE((s.julia ? "julia " : "mandelbrot ") + std::to_string(s.real0) + " limit " +
                   std::to_string(limit));
      const EscapeSetup setup{limit, false, s.julia, s.real0, s.imag0};
      ASSERT_EQ(kernel(setup, x.data(), y.data(), count, counts.data(), nullptr), count);
      for (int k = 0; k < count; ++k) {
        const int reference = s.julia ? ReferenceDouble(x[k], y[k], s.real0, s.imag0, limit)
                                      : ReferenceDouble(0.0, 0.0, x[k], y[k], limit);
        ASSERT_EQ(counts[k], reference) << k << " at " << x[k] << " " << y[k];
      }
    }
  }
}

// The Q28 lanes multiply 32-bit values, which is exact while every start
// value and every c of a run has |raw| < 2^30; a run with any value at that
// edge or past it goes to the scalar kernel. Points spread over each range
// (its extremes included), as Mandelbrot c and as Julia starts with c at the
// edge too, against the scalar kernel and the reference.
TEST_P(escape_time_equivalence, q28_runs_at_and_past_the_edge_of_the_lanes) {
  constexpr double kRaw = 1.0 / 268435456.0;  // one Q28 unit
  constexpr std::int64_t kEdge = std::int64_t{1} << 30;
  struct Range {
    const char* name;
    std::int64_t extreme;  // raw
  };
  const Range ranges[] = {
      {"just below the edge", kEdge - 1},
      {"at the edge", kEdge},
      {"past 2^32: the low 32 bits alone would look small", (std::int64_t{1} << 32) + 26843545},
      {"products wrapping around 2^64", std::int64_t{30000} << 28},
  };
  constexpr int kPoints = 700;
  for (const Range& range : ranges) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> raw(-range.extreme, range.extreme);
    std::vector<double> x(kPoints), y(kPoints);
    const double extreme = static_cast<double>(range.extreme) * kRaw;
    const double corners[][2] = {
        {extreme, 0.0}, {-extreme, 0.0}, {0.0, extreme}, {0.0, -extreme}, {-extreme, -extreme}};
    for (int k = 0; k < kPoints; ++k) {
      const bool corner = k < 5;
      x[k] = corner ? corners[k][0] : static_cast<double>(raw(random)) * kRaw;
      y[k] = corner ? corners[k][1] : static_cast<double>(raw(random)) * kRaw;
    }
    // Small values too, so that some points stay in for the whole limit.
    for (int k = kPoints / 2; k < kPoints; ++k) {
      x[k] /= extreme;
      y[k] /= extreme;
    }
    for (bool julia : {false, true}) {
      const double real0 = julia ? -(static_cast<double>(kEdge - 1) * kRaw) : 0.0;
      for (int limit : {1, 200, 5000}) {
        SCOPED_TRACE(std::string(range.name) + (julia ? " julia" : " mandelbrot") + " limit " +
                     std::to_string(limit));
        const EscapeSetup setup{limit, true, julia, real0, 0.0};
        std::vector<int> counts(kPoints), expected(kPoints);
        ASSERT_EQ(EscapeCounts(setup, x.data(), y.data(), kPoints, counts.data(), nullptr),
                  kPoints);
        ASSERT_EQ(EscapeCountsScalar(setup, x.data(), y.data(), kPoints, expected.data(), nullptr),
                  kPoints);
        for (int k = 0; k < kPoints; ++k) {
          const int reference = julia ? ReferenceInteger(x[k], y[k], real0, 0.0, limit)
                                      : ReferenceInteger(0.0, 0.0, x[k], y[k], limit);
          ASSERT_EQ(counts[k], expected[k]) << k << ": " << x[k] << ", " << y[k];
          ASSERT_EQ(counts[k], reference) << k << ": " << x[k] << ", " << y[k];
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(kernels, escape_time_equivalence,
                         testing::Values(EscapeKernel::kScalar, EscapeKernel::kSse2,
                                         EscapeKernel::kAvx2),
                         [](const testing::TestParamInfo<EscapeKernel>& param) {
                           switch (param.param) {
                             case EscapeKernel::kScalar:
                               return std::string("scalar");
                             case EscapeKernel::kSse2:
                               return std::string("sse2");
                             default:
                               return std::string("avx2");
                           }
                         });

}  // namespace
