#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"
#include "complex/mandelbrot_fractal.h"
#include "settings/memory_settings_store.h"
#include "settings/settings_store.h"

namespace {

// A point inside the set runs the whole limit: the figure is the cost of one
// iteration.
constexpr double kInsideR = -0.5;
constexpr double kInsideI = 0.1;

void BM_IterateDouble(benchmark::State& state) {
  const int limit = static_cast<int>(state.range(0));
  std::int64_t total = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    double cr = kInsideR;
    benchmark::DoNotOptimize(cr);
    total += IterateDouble(0.0, 0.0, cr, kInsideI, limit);
  }
  state.counters["iterations/s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IterateDouble)->Arg(2000);

void BM_IterateQ28(benchmark::State& state) {
  const int limit = static_cast<int>(state.range(0));
  std::int64_t total = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    double cr = kInsideR;
    benchmark::DoNotOptimize(cr);
    total += IterateQ28(ToQ28(0.0), ToQ28(0.0), ToQ28(cr), ToQ28(kInsideI), limit);
  }
  state.counters["iterations/s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IterateQ28)->Arg(2000);

class NoHost : public HostServices {
 public:
  unsigned SetTimer(unsigned id, unsigned) override { return id; }
  void KillTimer(unsigned) override {}
  void SetNavBarText(const wchar_t*) override {}
  void Beep() override {}
};

// A whole default Mandelbrot picture, computed synchronously on the calling
// thread: args are method, width, height, maxIterations, integer algorithm
// and, for BM_PictureOnThreads, the renderer's threads. (State cannot tell
// how many args it was given, and reading one past them is undefined.)
void RunPicture(benchmark::State& state, int threads) {
  MemorySettingsStore store;
  SetSettingsStoreForTesting(&store);
  {
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    MemorySurface surface(width, height);
    NoHost host;
    MandelbrotFractal fractal(surface, host);
    fractal.LoadDefaults();
    fractal.SetMaxIterations(static_cast<int>(state.range(3)));
    fractal.integerAlgorithm = state.range(4) != 0;
    fractal.SetMethod(static_cast<int>(state.range(0)));
    fractal.calculationThreads = threads;
    std::uint64_t iterations = 0;
    std::uint64_t points = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
      fractal.points = 0;
      fractal.iterations = 0;
      fractal.running = true;
      fractal.Calculate();
      iterations += fractal.iterations.load();
      points += fractal.points.load();
    }
    fractal.running = false;
    state.counters["iterations/s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["ns/iteration"] = benchmark::Counter(
        static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns/pixel"] = benchmark::Counter(
        static_cast<double>(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  SetSettingsStoreForTesting(nullptr);
}

void BM_Picture(benchmark::State& state) { RunPicture(state, 1); }
void BM_PictureOnThreads(benchmark::State& state) {
  RunPicture(state, static_cast<int>(state.range(5)));
}

// The drawing primitive alone, in the column order of Simple: lock, window
// surface and off-screen picture.
void BM_PlotPixel(benchmark::State& state) {
  MemorySettingsStore store;
  SetSettingsStoreForTesting(&store);
  {
    MemorySurface surface(1024, 768);
    NoHost host;
    MandelbrotFractal fractal(surface, host);
    Colorref color = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
      for (int column = 0; column < 1024; ++column) {
        for (int row = 0; row < 768; ++row) fractal.PlotPixel(column, row, color);
      }
      ++color;
    }
    state.counters["ns/pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1024.0 * 768.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  SetSettingsStoreForTesting(nullptr);
}
BENCHMARK(BM_PlotPixel)->Unit(benchmark::kMillisecond);

void PictureArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"method", "w", "h", "max", "int"});
  for (int method : {0, 1, 2}) {
    for (auto [w, h] : {std::pair{240, 268}, std::pair{1024, 768}}) {
      for (int limit : {200, 2000}) {
        for (int integer : {1, 0}) b->Args({method, w, h, limit, integer});
      }
    }
  }
  // One iteration a pixel: what is left is the per-pixel cost of visiting,
  // the stop test, the colour and the locked drawing.
  for (int method : {0, 1, 2}) b->Args({method, 1024, 768, 1, 1});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Picture)->Apply(PictureArgs);

// The renderer's calculation alone (no start-up, no file) on several threads,
// the default view at 2000 iterations in double; the wall time is the figure.
void PictureThreadArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"method", "w", "h", "max", "int", "threads"});
  for (int method : {0, 2}) {
    for (int threads : {1, 2, 4, 8}) b->Args({method, 1024, 768, 2000, 0, threads});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_PictureOnThreads)->Name("BM_Picture")->Apply(PictureThreadArgs);

// The kernels alone on the columns of a 1024 x 768 picture, sixteen columns a
// call as Simple computes them: args are kernel (0 scalar, 1 SSE2 (Q28:
// SSE4.1), 2 AVX2), maxIterations, Q28 (1) or double (0), and the view: 0 the
// default -2.5 ... 1 x -1.3125 ... 1.3125, 1 a deep view of the boundary
// (-1.769 ... -1.7686) where every point escapes late.
void BM_EscapeKernel(benchmark::State& state) {
  const auto kernel = static_cast<EscapeKernel>(state.range(0));
  if (!EscapeKernelAvailable(kernel)) {
    state.SkipWithError("not on this processor");
    return;
  }
  constexpr int kWidth = 1024;
  constexpr int kHeight = 768;
  constexpr int kColumns = ComplexFractal::kColumnsPerCall;
  struct View {
    double left, bottom, step;
  };
  constexpr View kViews[] = {{-2.5, -1.3125, 3.5 / kWidth}, {-1.769, -0.00015, 0.0004 / kWidth}};
  const View& view = kViews[state.range(3)];
  const double kLeft = view.left, kBottom = view.bottom, kStep = view.step;
  std::vector<double> x(kColumns * kHeight);
  std::vector<double> y(kColumns * kHeight);
  std::vector<int> counts(kColumns * kHeight);
  const EscapeSetup setup{static_cast<int>(state.range(1)), state.range(2) != 0, false, 0.0, 0.0};
  const std::atomic<bool> running{true};
  SetEscapeKernelForTesting(kernel);
  std::int64_t iterations = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    for (int first = 0; first < kWidth; first += kColumns) {
      for (int k = 0; k < kColumns * kHeight; ++k) {
        x[k] =
            kLeft + (first + k / kHeight) * kStep;  // NOLINT(bugprone-integer-division): the column
        y[k] = kBottom + (k % kHeight) * kStep;
      }
      EscapeCounts(setup, x.data(), y.data(), kColumns * kHeight, counts.data(), &running);
      for (int n : counts) iterations += n;
    }
  }
  ResetEscapeKernelForTesting();
  state.counters["ns/iteration"] = benchmark::Counter(
      static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EscapeKernel)
    ->ArgNames({"kernel", "max", "int", "view"})
    ->ArgsProduct({{0, 1, 2}, {200, 5000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
