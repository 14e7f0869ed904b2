#include <windows.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

// The statistics read the engine's clock, which these tests drive. The texts
// expected are those of the test prefix's system formats (English, "h:mm:ss tt").
class StatisticsDialogFixture : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    SetClockForTesting(&clock);
  }
  void TearDown() override {
    ShellFixture::TearDown();
    SetClockForTesting(nullptr);
  }
  // A calculation that ended at once, its counters then set to these.
  void EndWithCounters(std::uint32_t points, std::uint32_t iterations) {
    UseSpyFractals(0);  // ends at once
    StartProgram();
    ASSERT_TRUE(WaitForCalculationEnd());
    Spy().points.store(points);
    Spy().iterations.store(iterations);
  }
  FakeClock clock;
};

constexpr std::uint32_t kSecond = 1000;
constexpr std::uint32_t kMinute = 60 * kSecond;
constexpr std::uint32_t kHour = 60 * kMinute;

std::wstring Count(std::uint32_t value) { return std::to_wstring(value); }

std::wstring Rate(std::uint32_t count, std::uint32_t seconds) {
  return Count(static_cast<std::uint32_t>(static_cast<double>(count) / seconds));
}

// Holds the spy's calculation still (it stays running) and waits for its
// counters to settle.
void HoldStill(SpyFractal& spy) {
  spy.SuspendCalculation();
  std::uint32_t seen = spy.points.load();
  for (int stable = 0; stable < 3;) {
    Sleep(20);
    const std::uint32_t now = spy.points.load();
    stable = now == seen ? stable + 1 : 0;
    seen = now;
  }
}

// What the spy had counted when the dialog opened, and when it started.
struct Counted {
  std::uint32_t start;
  std::uint32_t points;
  std::uint32_t iterations;
};

// The first refresh came at once: 0.4 s in, no rates yet.
void ExpectFirstRefresh(HWND dialog, const Counted& counted) {
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_START), L"10:30:45 AM");
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_END), L"---");
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_DURATION), L"0:00:00");
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINTS), Count(counted.points));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_ITERATIONS), Count(counted.iterations));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINT_RATE), L"---");
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_ITERATION_RATE), L"---");
}

// The dialog's own timer shows the rates once a whole second has passed.
void ExpectRatesAsTimePasses(FakeClock& clock, HWND dialog, const Counted& counted) {
  const std::uint32_t start = counted.start;
  const std::uint32_t points = counted.points;
  const std::uint32_t iterations = counted.iterations;
  clock.SetTicks(start + 1400);
  EXPECT_TRUE(
      PumpUntilTrue([&] { return ItemText(dialog, IDC_STATISTICS_POINT_RATE) == Count(points); }));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_ITERATION_RATE), Count(iterations));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_DURATION), L"0:00:01");

  clock.SetTicks(start + 61 * kSecond + 500);
  EXPECT_TRUE(
      PumpUntilTrue([&] { return ItemText(dialog, IDC_STATISTICS_DURATION) == L"0:01:01"; }));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINT_RATE), Rate(points, 61));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_ITERATION_RATE), Rate(iterations, 61));

  // A day and more is no time of day: hours:minutes:seconds.
  clock.SetTicks(start + 25 * kHour + 3 * kMinute + 7 * kSecond + 999);
  EXPECT_TRUE(
      PumpUntilTrue([&] { return ItemText(dialog, IDC_STATISTICS_DURATION) == L"25:03:07"; }));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINT_RATE), Rate(points, 90187));
}

// The end: the end time and the final values, then no more refreshes.
void ExpectEndThenNoRefresh(FakeClock& clock, HWND dialog, SpyFractal& spy,
                            const Counted& counted) {
  clock.SetTicks(counted.start + 90 * kSecond);
  clock.SetNow(LocalTime{2026, 12, 2, 22, 23, 15, 0, 0});
  spy.StopCalculation();
  const std::uint32_t finalPoints = spy.points.load();
  EXPECT_TRUE(
      PumpUntilTrue([&] { return ItemText(dialog, IDC_STATISTICS_END) == L"11:15:00 PM"; }));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_DURATION), L"0:01:30");
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINTS), Count(finalPoints));
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINT_RATE), Rate(finalPoints, 90));
  spy.points.store(finalPoints + 1);
  PumpFor(2500);
  EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINTS), Count(finalPoints));
}

}  // namespace

using statistics_dialog = StatisticsDialogFixture;

TEST_F(statistics_dialog, refreshes_every_second_until_the_calculation_ends) {
  UseSpyFractals(-1);  // runs until stopped
  StartProgram();
  SpyFractal& spy = Spy();
  ASSERT_TRUE(PumpUntil([&] { return spy.points.load() > 0; }));
  HoldStill(spy);
  ASSERT_TRUE(spy.running.load());
  const Counted counted{spy.startTick, spy.points.load(), spy.iterations.load()};
  clock.SetTicks(counted.start + 400);

  RECT owner{};
  RECT shown{};
  GetWindowRect(Window(), &owner);
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_STATISTICS, [&](HWND dialog) {
    GetWindowRect(dialog, &shown);
    ExpectFirstRefresh(dialog, counted);
    ExpectRatesAsTimePasses(clock, dialog, counted);
    ExpectEndThenNoRefresh(clock, dialog, spy, counted);
    PressDoneButton(dialog);
  }));
  // Centred over the main window (one pixel larger each way).
  EXPECT_NEAR((shown.left + shown.right) / 2.0, (owner.left + owner.right) / 2.0, 1);
  EXPECT_NEAR((shown.top + shown.bottom) / 2.0, (owner.top + owner.bottom) / 2.0, 1);
}

TEST_F(statistics_dialog, counters_past_two_to_the_31_are_shown_unsigned) {
  ASSERT_NO_FATAL_FAILURE(EndWithCounters(3000000000u, 4294967295u));
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_STATISTICS, [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINTS), L"3000000000");
    EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_ITERATIONS), L"4294967295");
    PressDoneButton(dialog);
  }));
}

// Each value on one line of its field, in the field's font, and every field
// inside the dialog: a ten-digit counter and a time with a two-digit hour and
// its marker.
TEST_F(statistics_dialog, the_widest_values_fit_their_fields) {
  clock.SetNow(LocalTime{2026, 12, 2, 22, 22, 59, 58, 0});
  ASSERT_NO_FATAL_FAILURE(EndWithCounters(4294967295u, 4294967295u));
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_STATISTICS, [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_START), L"10:59:58 PM");
    EXPECT_EQ(ItemText(dialog, IDC_STATISTICS_POINTS), L"4294967295");
    RECT client{};
    GetClientRect(dialog, &client);
    for (const int id :
         {IDC_STATISTICS_START, IDC_STATISTICS_END, IDC_STATISTICS_DURATION, IDC_STATISTICS_POINTS,
          IDC_STATISTICS_ITERATIONS, IDC_STATISTICS_POINT_RATE, IDC_STATISTICS_ITERATION_RATE}) {
      SCOPED_TRACE(id);
      HWND field = GetDlgItem(dialog, id);
      const std::wstring text = ItemText(dialog, id);
      HDC dc = GetDC(field);
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      ReleaseDC(field, dc);
      RECT inside{};
      GetClientRect(field, &inside);
      EXPECT_LE(extent.cx, inside.right) << testing::PrintToString(text);
      RECT where{};
      GetWindowRect(field, &where);
      MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&where), 2);
      EXPECT_LE(where.right, client.right);
    }
    PressDoneButton(dialog);
  }));
}
