/*
 * Polls for a condition in real time, and runs a test calculation that plots cell after cell,
 * going back to the first when the surface is full.
 */
#include "tests/support/fakes.h"

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  // Real time, since a FakeClock stands still until something moves it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int TestFractal::Calculate() {
  calculateCalls.fetch_add(1);
  // Read once, so a change to unitLimit takes effect at the next calculation.
  const long limit = unitLimit.load();
  for (long unit = 0; limit < 0 || unit < limit; ++unit) {
    if (!KeepRunning()) return 0;
    const long cell = width > 0 && height > 0 ? unit % (static_cast<long>(width) * height) : 0;
    PlotPixel(static_cast<int>(cell % (width > 0 ? width : 1)),
              static_cast<int>(cell / (width > 0 ? width : 1)), color);
    AddStatistics(1, 3);
    unitsDone.fetch_add(1);
  }
  return 0;
}
