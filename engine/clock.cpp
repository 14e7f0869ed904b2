/*
 * Supplies the program's time: CurrentClock hands out the clock a test has installed, or else the
 * one real clock of the process. The real clock takes its tick count from the steady clock, which
 * does not jump when the wall time is set, and its date and time from the system clock. An
 * installed clock is held by pointer only, so it must outlive its use.
 */
#include "engine/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

class RealClock : public Clock {
 public:
  std::uint32_t TickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  LocalTime Now() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm parts{};
#if defined(_WIN32)
    localtime_s(&parts, &seconds);
#else
    localtime_r(&seconds, &parts);
#endif
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
    t.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    t.day = static_cast<std::uint16_t>(parts.tm_mday);
    t.hour = static_cast<std::uint16_t>(parts.tm_hour);
    t.minute = static_cast<std::uint16_t>(parts.tm_min);
    t.second = static_cast<std::uint16_t>(parts.tm_sec);
    t.milliseconds = static_cast<std::uint16_t>(ms.count());
    return t;
  }

  void Sleep(std::uint32_t milliseconds) override {
    if (milliseconds == 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
  }
};

std::atomic<Clock*> g_testClock{nullptr};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

void SetClockForTesting(Clock* clock) { g_testClock.store(clock); }

Clock& CurrentClock() {
  Clock* clock = g_testClock.load();
  return clock != nullptr ? *clock : SystemClock();
}
