// Orbit points per second: the whole loop (step, stop test, pixel mapping,
// locked drawing, colour decisions) on a memory surface.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/host_services.h"
#include "engine/window_surface.h"
#include "orbit/orbit_maps.h"

namespace {

constexpr std::uint32_t kPointsPerRun = 200000;

// One orbit type on a memory surface, its defaults (view and parameters: the
// benchmarks pass each type's own), ready to calculate.
template <typename T>
struct OrbitOnMemory {
  MemorySurface surface{240, 268};
  NullHost host;
  T fractal;
  OrbitOnMemory(double a, double b, double c) : fractal(surface, host, a, b, c) {
    fractal.LoadDefaults();
  }
};

template <typename T>
void RunOrbitPoints(benchmark::State& state, double a, double b, double c) {
  OrbitOnMemory<T> orbit(a, b, c);
  T& fractal = orbit.fractal;
  fractal.randomColor = state.range(0) != 0;
  fractal.SetPointsPerColor(static_cast<int>(state.range(1)));
  fractal.PrepareCalculation();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    fractal.points.store(0);
    fractal.iterations.store(0);
    fractal.pointLimit = kPointsPerRun;
    fractal.running = true;
    fractal.Calculate();
    benchmark::DoNotOptimize(fractal.x);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPointsPerRun);
}

// The bare step loop of the same type, through the same virtual call: what
// plotting, statistics and colours add is the ratio of the two figures.
template <typename T>
void RunOrbitSteps(benchmark::State& state, double a, double b, double c) {
  OrbitOnMemory<T> orbit(a, b, c);
  orbit.fractal.PrepareCalculation();
  OrbitFractal& steps = orbit.fractal;
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < kPointsPerRun; ++n) steps.Step();
    benchmark::DoNotOptimize(orbit.fractal.x);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPointsPerRun);
}

void BM_Hopalong(benchmark::State& state) { RunOrbitPoints<HopalongFractal>(state, 10, 20, 30); }
void BM_HopalongSteps(benchmark::State& state) {
  RunOrbitSteps<HopalongFractal>(state, 10, 20, 30);
}
void BM_HenonSteps(benchmark::State& state) { RunOrbitSteps<HenonFractal>(state, 1.4, 0.3, 0); }
void BM_Chip(benchmark::State& state) { RunOrbitPoints<ChipFractal>(state, 10, 20, 30); }
void BM_Martin(benchmark::State& state) {
  RunOrbitPoints<MartinFractal>(state, 3.141592653589793, 0, 0);
}
void BM_Henon(benchmark::State& state) { RunOrbitPoints<HenonFractal>(state, 1.4, 0.3, 0); }
void BM_Gingerbreadman(benchmark::State& state) {
  RunOrbitPoints<GingerbreadmanFractal>(state, -0.1, 0, 0);
}

}  // namespace

// Arguments: random colours, points per colour.
BENCHMARK(BM_Hopalong)->Args({1, 5000})->Args({1, 0})->Args({0, 0});
BENCHMARK(BM_Chip)->Args({1, 5000});
BENCHMARK(BM_Martin)->Args({1, 5000});
BENCHMARK(BM_Henon)->Args({1, 5000});
BENCHMARK(BM_Gingerbreadman)->Args({1, 5000});
BENCHMARK(BM_HopalongSteps);
BENCHMARK(BM_HenonSteps);
