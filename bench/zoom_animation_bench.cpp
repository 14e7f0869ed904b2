// Frames per second of the zoom animation on the default surface: one stretch
// into the off-screen picture and one full copy to the window per frame. The
// frame pause is left out, so the figure is the drawing cost alone.
#include <benchmark/benchmark.h>

#include "engine/clock.h"
#include "engine/fractal.h"
#include "engine/host_services.h"
#include "engine/window_surface.h"

namespace {

class NoPauseClock : public Clock {
 public:
  std::uint32_t TickCount() override { return 0; }
  LocalTime Now() override { return {}; }
  void Sleep(std::uint32_t) override {}
};

class StillFractal : public Fractal {
 public:
  using Fractal::Fractal;
  int Calculate() override { return 0; }
};

void RunAnimation(benchmark::State& state, bool zoomIn) {
  NoPauseClock clock;
  SetClockForTesting(&clock);
  {
    MemorySurface surface(240, 268);
    NullHost host;
    StillFractal fractal(surface, host);
    fractal.picture.FillRect(PixelRect{0, 0, 240, 134}, 0x00336699);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
      fractal.AnimateZoom(PixelRect{48, 54, 192, 214}, zoomIn, false);
      benchmark::DoNotOptimize(fractal.picture.Pixels().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 16);  // frames
  }
  SetClockForTesting(nullptr);
}

void BM_ZoomOutAnimation(benchmark::State& state) { RunAnimation(state, false); }
void BM_ZoomInAnimation(benchmark::State& state) { RunAnimation(state, true); }

}  // namespace

BENCHMARK(BM_ZoomOutAnimation);
BENCHMARK(BM_ZoomInAnimation);
