#pragma once
#include <cstdint>

// Local date and time with the members of the platform's SYSTEMTIME.
struct LocalTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t dayOfWeek = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Tick count, local time and sleeping, behind a seam that tests replace.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t TickCount() = 0;
  virtual LocalTime Now() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

Clock& SystemClock();
// Installs a clock for the whole process; nullptr restores the system clock.
void SetClockForTesting(Clock* clock);
Clock& CurrentClock();
