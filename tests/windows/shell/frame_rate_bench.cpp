// Prints how often the window is given new pixels while a calculation runs,
// what a whole-window paint costs, and what a 1024 x 768 picture costs drawn
// on the window's surface against a memory surface. Run under Wine:
//   scripts/wine-run.sh build/windows/tests/windows/shell/shell_frame_rate_bench.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "complex/mandelbrot_fractal.h"
#include "engine/host_services.h"

#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/startup.h"

namespace {

using WallClock = std::chrono::steady_clock;

// Times of the frame timer's ticks, seen as the messages are dispatched.
std::vector<WallClock::time_point>* g_ticks = nullptr;

void PumpFor(std::chrono::milliseconds span) {
  const auto end = WallClock::now() + span;
  while (WallClock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (g_ticks != nullptr && message.message == WM_TIMER && message.wParam == kFrameTimerId) {
        g_ticks->push_back(WallClock::now());
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
}

double Milliseconds(WallClock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// Median and largest gap between the ticks, and how many were late.
void PrintTickGaps(const std::vector<WallClock::time_point>& ticks) {
  if (ticks.size() < 2) return;
  constexpr double kLateMs = 1.5 * kFramePeriodMs;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    gaps.push_back(Milliseconds(ticks[i] - ticks[i - 1]));
  }
  std::sort(gaps.begin(), gaps.end());
  const auto late =
      std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > kLateMs; });
  std::printf("  timer ticks: %zu, gap median %.1f ms, largest %.1f ms, %ld over %.0f ms\n",
              ticks.size(), gaps[gaps.size() / 2], gaps.back(), static_cast<long>(late), kLateMs);
}

// Seconds for a whole 1024 x 768 Simple picture at one iteration a pixel (so
// that the drawing is most of it) computed on a calculation thread as the
// program computes it, then shown: once on surface.
template <typename Show>
double PictureSeconds(WindowSurface& surface, Show show) {
  NullHost host;
  MandelbrotFractal fractal(surface, host);
  ComplexParameters p = fractal.Parameters();
  p.corners = PlaneRect{-2.5, -1.3125, 1.0, 1.3125};
  p.maxIterations = 1;
  p.integerAlgorithm = 0;
  p.method = kSimple;
  fractal.ApplyParameters(p);
  const auto start = WallClock::now();
  fractal.running = true;
  std::thread([&] { fractal.Calculate(); }).join();
  fractal.running = false;
  show(fractal);
  return std::chrono::duration<double>(WallClock::now() - start).count();
}

constexpr wchar_t kSettingsKey[] = L"Software\\Kelmor\\Vortaxa";

// A deep Mandelbrot in the Simple order, stored for the first start: a
// calculation that draws for seconds (boundary points that escape late,
// which neither the vector kernels nor the cycle test cut short).
void StoreSlowStart() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  const wchar_t text[] = L"-0.7436439,0.1318259,-0.7436438,0.1318260,200000,0,0,0,0,100";
  RegSetValueExW(key, L"Mandelbrot", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
  RegCloseKey(key);
}

void PrintPerTick(const GdiWindowSurface::FrameStatistics& before,
                  const GdiWindowSurface::FrameStatistics& after) {
  const long frames = after.frames - before.frames;
  const long calls = after.ticks - before.ticks;
  const auto perCall = [calls](double total) { return calls > 0 ? total * 1000.0 / calls : 0.0; };
  std::printf(
      "  per tick: waiting for the drawing lock %.3f ms, copying %.3f ms, to the window %.3f ms; "
      "%ld of %ld ticks carried new pixels, %.0f pixels each\n",
      perCall(after.waitSeconds - before.waitSeconds),
      perCall(after.copySeconds - before.copySeconds),
      perCall(after.blitSeconds - before.blitSeconds), frames, calls,
      frames > 0 ? static_cast<double>(after.copiedPixels - before.copiedPixels) / frames : 0.0);
}

// Frames shown while the stored calculation draws (for at most 5 seconds).
void MeasureCalculationFrames(AppGlobals& app) {
  std::vector<WallClock::time_point> ticks;
  g_ticks = &ticks;
  const GdiWindowSurface::FrameStatistics before = app.surface->Statistics();
  const auto start = WallClock::now();
  while (app.currentFractal && app.currentFractal->running.load() &&
         WallClock::now() - start < std::chrono::seconds(5)) {
    PumpFor(std::chrono::milliseconds(50));
  }
  const double seconds = std::chrono::duration<double>(WallClock::now() - start).count();
  g_ticks = nullptr;
  const GdiWindowSurface::FrameStatistics& after = app.surface->Statistics();
  const long frames = after.frames - before.frames;
  std::printf("calculation drew for %.2f s; frames shown meanwhile: %.1f per second (goal: 30)\n",
              seconds, static_cast<double>(frames) / seconds);
  PrintTickGaps(ticks);
  PrintPerTick(before, after);
}

void MeasurePaints(HWND window) {
  constexpr int kPaints = 50;
  const auto paintStart = WallClock::now();
  for (int i = 0; i < kPaints; ++i) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  const double paintMs =
      std::chrono::duration<double, std::milli>(WallClock::now() - paintStart).count() / kPaints;
  std::printf("whole-window paint: %.2f ms\n", paintMs);
}

// The window's surface draws into memory off the user-interface thread and
// copies what changed to the window at the next frame.
void ComparePictureSurfaces(HWND window) {
  constexpr int kWidth = 1024;
  constexpr int kHeight = 768;
  MemorySurface memory(kWidth, kHeight);
  GdiWindowSurface gdi(window, kWidth, kHeight);
  // Interleaved, the median of the pair-by-pair ratios.
  constexpr int kPairs = 9;
  std::vector<double> ratios;
  double gdiSum = 0.0;
  double memorySum = 0.0;
  for (int pair = 0; pair < kPairs; ++pair) {
    const double onMemory = PictureSeconds(memory, [](Fractal&) {});
    const double onGdi =
        PictureSeconds(gdi, [&](Fractal& fractal) { gdi.PresentChanges(&fractal.DrawingLock()); });
    ratios.push_back(onGdi / onMemory);
    gdiSum += onGdi;
    memorySum += onMemory;
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf(
      "1024 x 768 picture: window surface %.1f ms, memory surface %.1f ms (means), "
      "median ratio %.2f (goal: at most 1.5)\n",
      gdiSum * 1000.0 / kPairs, memorySum * 1000.0 / kPairs, ratios[kPairs / 2]);
}

}  // namespace

int main() {
  StoreSlowStart();
  if (!InitInstance(GetModuleHandleW(nullptr), SW_SHOWNORMAL)) {
    std::fprintf(stderr, "could not start the window\n");
    return 1;
  }
  AppGlobals& app = App();
  HWND window = app.mainWindow;
  while (!app.currentFractal) PumpFor(std::chrono::milliseconds(10));
  MeasureCalculationFrames(app);
  MeasurePaints(window);
  ComparePictureSurfaces(window);
  SendMessageW(window, WM_CLOSE, 0, 0);
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  return 0;
}
