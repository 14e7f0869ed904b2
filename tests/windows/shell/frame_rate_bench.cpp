// Prints how often the window is given new pixels while a calculation runs,
// and what a whole-window paint costs. Run under Wine:
//   scripts/wine-run.sh build/windows/tests/windows/shell/shell_frame_rate_bench.exe
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/startup.h"

namespace {

using WallClock = std::chrono::steady_clock;

void PumpFor(std::chrono::milliseconds span) {
  const auto end = WallClock::now() + span;
  while (WallClock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
}

}  // namespace

int main() {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa");
  // A deep Mandelbrot in the Simple order, stored for the first start: a
  // calculation that draws for seconds.
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  const wchar_t text[] = L"-2.200000,-1.300000,0.800000,1.300000,30000,0,0,0,0,100";
  RegSetValueExW(key, L"Mandelbrot", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
  RegCloseKey(key);
  if (!InitInstance(GetModuleHandleW(nullptr), SW_SHOWNORMAL)) {
    std::fprintf(stderr, "could not start the window\n");
    return 1;
  }
  AppGlobals& app = App();
  HWND window = app.mainWindow;
  while (!app.currentFractal) PumpFor(std::chrono::milliseconds(10));

  const long framesBefore = app.surface->PresentedFrames();
  const auto start = WallClock::now();
  while (app.currentFractal && app.currentFractal->running.load() &&
         WallClock::now() - start < std::chrono::seconds(5)) {
    PumpFor(std::chrono::milliseconds(50));
  }
  const double seconds = std::chrono::duration<double>(WallClock::now() - start).count();
  const long frames = app.surface->PresentedFrames() - framesBefore;
  std::printf("calculation drew for %.2f s; frames shown meanwhile: %.1f per second (goal: 30)\n",
              seconds, static_cast<double>(frames) / seconds);

  constexpr int kPaints = 50;
  const auto paintStart = WallClock::now();
  for (int i = 0; i < kPaints; ++i) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  const double paintMs =
      std::chrono::duration<double, std::milli>(WallClock::now() - paintStart).count() / kPaints;
  std::printf("whole-window paint: %.2f ms\n", paintMs);

  SendMessageW(window, WM_CLOSE, 0, 0);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa");
  return 0;
}
