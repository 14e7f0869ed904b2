/*
 * Opens the options dialog through the main window's command and operates it from a callback while
 * it is modal. What the dialog accepted is checked on the current fractal once the command has
 * returned, and what is stored is read from the registry after the window has closed. Spy fractals
 * stand in for real ones, chosen before the program starts.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

using options_dialog = ShellFixture;

}  // namespace

TEST_F(options_dialog, delay_in_seconds_becomes_whole_milliseconds) {
  UseSpyFractals();
  StartProgram();
  struct Case {
    const wchar_t* typed;
    int delay;
  };
  // The typed seconds are multiplied by 1000 and the fraction is cut off: 2.9999 gives 2999.9 and
  // so 2999. A result below one millisecond keeps the old delay, as 0.0004 does with 0.4. At the
  // top, 2147483 gives 2147483000, which still fits below 2147483647, while 2147484 does not.
  const Case cases[] = {
      {L"0.5", 500},        {L"2.9999", 2999},
      {L"3 seconds", 3000}, {L"0.0004", 2000},
      {L"0", 2000},         {L"-1", 2000},
      {L"", 2000},          {L"abc", 2000},
      {L"nan", 2000},       {L"2147483", 2147483000},
      {L"2147484", 2000},  // beyond a 32-bit integer
      {L"1e300", 2000},     {L"-1e300", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Fractal& fractal = Current();
    // Set back in every round, so a rejected text shows as 2000 and not as the delay the case
    // before it stored. It also makes the edit box open with "2".
    fractal.slideshowDelay = 2000;
    // Both boxes are flipped in every round, so their state is read anew each time and the
    // expectations are relative to it.
    const bool alarm = fractal.alarm.load();
    const bool animZoom = fractal.animZoom;
    ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_OPTIONS, [&](HWND dialog) {
      EXPECT_EQ(ItemText(dialog, IDC_OPTIONS_DELAY), L"2");
      EXPECT_EQ(ItemChecked(dialog, IDC_OPTIONS_ALARM), alarm);
      EXPECT_EQ(ItemChecked(dialog, IDC_OPTIONS_ANIM_ZOOM), animZoom);
      TypeInto(dialog, IDC_OPTIONS_DELAY, c.typed);
      Press(dialog, IDC_OPTIONS_ALARM);
      Press(dialog, IDC_OPTIONS_ANIM_ZOOM);
      PressDoneButton(dialog);
    }));
    // A delay that is refused does not hold back the rest: the two boxes take effect in every row,
    // also where the delay stays at 2000.
    EXPECT_EQ(fractal.slideshowDelay, c.delay);
    EXPECT_EQ(fractal.alarm.load(), !alarm);
    EXPECT_EQ(fractal.animZoom, !animZoom);
  }
}

TEST_F(options_dialog, cancel_keeps_the_options_and_closing_stores_them) {
  UseSpyFractals();
  StartProgram();
  Fractal& fractal = Current();
  EXPECT_FALSE(fractal.alarm.load());
  EXPECT_TRUE(fractal.animZoom);
  // Differs from what is typed below, and shows that the box displays fractions of a second: 1500
  // milliseconds read "1.5".
  fractal.slideshowDelay = 1500;

  // All three options are changed before the cancel, so any one that leaked through would be
  // noticed afterwards.
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_OPTIONS, [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_OPTIONS_DELAY), L"1.5");
    TypeInto(dialog, IDC_OPTIONS_DELAY, L"9");
    Press(dialog, IDC_OPTIONS_ALARM);
    Press(dialog, IDC_OPTIONS_ANIM_ZOOM);
    // Escape: the dialog manager turns it into IDCANCEL.
    PostMessageW(GetDlgItem(dialog, IDC_OPTIONS_DELAY), WM_KEYDOWN, VK_ESCAPE, 0);
  }));
  EXPECT_EQ(fractal.slideshowDelay, 1500);
  EXPECT_FALSE(fractal.alarm.load());
  EXPECT_TRUE(fractal.animZoom);

  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_OPTIONS, [&](HWND dialog) {
    TypeInto(dialog, IDC_OPTIONS_DELAY, L"0.5");
    Press(dialog, IDC_OPTIONS_ALARM);
    Press(dialog, IDC_OPTIONS_ANIM_ZOOM);
    PressDoneButton(dialog);
  }));
  // Closing the window writes the options. The expected values are the opposite of the starting
  // ones: the alarm went from false to 1 and AnimZoom from true to 0, while 0.5 seconds became
  // 500.
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(ReadDwordSetting(L"SlideshowDelay"), std::optional<std::uint32_t>(500));
  EXPECT_EQ(ReadDwordSetting(L"Alarm"), std::optional<std::uint32_t>(1));
  EXPECT_EQ(ReadDwordSetting(L"AnimZoom"), std::optional<std::uint32_t>(0));
}
