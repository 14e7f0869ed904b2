#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/fractal.h"
#include "engine/host_services.h"
#include "settings/memory_settings_store.h"

// A memory surface that takes a run of plotted pixels (ShowPlotted) as the
// SetPixel calls it stands for, in their order, so that a test that logs
// SetPixel sees every plotted pixel. EndPlotted follows each call's pixels.
class PixelCallSurface : public MemorySurface {
 public:
  using MemorySurface::MemorySurface;
  void ShowPlotted(const Picture& picture, int x, int y, int w, int h) override {
    for (int j = 0; j < w; ++j) {
      for (int i = 0; i < h; ++i) SetPixel(x + j, y + i, picture.Pixel(x + j, y + i));
    }
    EndPlotted();
  }
  virtual void EndPlotted() {}
};

// Records what the core asks of its window.
class FakeHost : public HostServices {
 public:
  struct TimerCall {
    bool set;
    unsigned id;
    unsigned period;
  };

  unsigned SetTimer(unsigned id, unsigned periodMs) override {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.push_back({true, id, periodMs});
    return id;
  }
  void KillTimer(unsigned id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.push_back({false, id, 0});
  }
  void SetNavBarText(const wchar_t* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    navBar_.push_back(text != nullptr ? std::wstring(text) : std::wstring(L"<title>"));
  }
  void Beep() override {
    std::lock_guard<std::mutex> lock(mutex_);
    beepTicks_.push_back(CurrentClock().TickCount());
  }

  std::vector<TimerCall> Timers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_;
  }
  // Each text shown; "<title>" where the title was given back.
  std::vector<std::wstring> NavBarTexts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return navBar_;
  }
  std::vector<std::uint32_t> BeepTicks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return beepTicks_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<TimerCall> timers_;
  std::vector<std::wstring> navBar_;
  std::vector<std::uint32_t> beepTicks_;
};

// A clock whose time moves only when asked to or when somebody sleeps.
class FakeClock : public Clock {
 public:
  std::uint32_t TickCount() override { return ticks_.load(); }
  LocalTime Now() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void Sleep(std::uint32_t milliseconds) override {
    ticks_.fetch_add(milliseconds);
    sleeps_.fetch_add(1);
    std::this_thread::yield();
  }

  void SetTicks(std::uint32_t ticks) { ticks_.store(ticks); }
  void Advance(std::uint32_t milliseconds) { ticks_.fetch_add(milliseconds); }
  void SetNow(const LocalTime& now) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = now;
  }
  int SleepCount() const { return sleeps_.load(); }

 private:
  std::atomic<std::uint32_t> ticks_{1000};
  std::atomic<int> sleeps_{0};
  std::mutex mutex_;
  LocalTime now_{2026, 12, 2, 22, 10, 30, 45, 500};
};

// Installs a fresh memory settings store and a fake clock for one test's life.
class TestEnvironment {
 public:
  TestEnvironment() {
    SetSettingsStoreForTesting(&store);
    SetClockForTesting(&clock);
  }
  ~TestEnvironment() {
    SetClockForTesting(nullptr);
    SetSettingsStoreForTesting(nullptr);
  }
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  MemorySettingsStore store;
  FakeClock clock;
  FakeHost host;
};

// Polls a condition until it holds or the generous time-out passes.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A small type for the engine's own tests: plots pixel after pixel in
// reading order, one unit of work each, until `unitLimit` units (or forever
// when it is negative) or until stopped.
class TestFractal : public Fractal {
 public:
  TestFractal(WindowSurface& window, HostServices& host) : Fractal(window, host) {
    typeName = L"Test";
  }
  ~TestFractal() override { EndCalculationThread(); }

  int Calculate() override;
  void PrepareCalculation() override { prepareCalls.fetch_add(1); }
  void ClearSurface() override {
    clearCalls.fetch_add(1);
    Fractal::ClearSurface();
  }
  bool SaveParameters() override {
    saveCalls.fetch_add(1);
    return true;
  }

  std::atomic<long> unitLimit{-1};
  std::atomic<long> unitsDone{0};
  std::atomic<int> calculateCalls{0};
  std::atomic<int> prepareCalls{0};
  std::atomic<int> clearCalls{0};
  std::atomic<int> saveCalls{0};
  Colorref color = 0x00123456;
};

// Settings key path of the program.
inline const wchar_t* ProgramKeyPath() { return L"Software\\Kelmor\\Vortaxa"; }
