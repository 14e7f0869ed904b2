/*
 * Runs the view dialog inside the started program and checks what it does to the current fractal.
 * A test opens the dialog with IDM_VIEW and acts on its boxes and buttons in a callback, then
 * reads the view and the zoom history from Current(). Those are live objects that a closed dialog
 * may have changed, so the values to compare with are copied beforehand. Where a new view starts a
 * calculation, the tests wait for its end before they go on to the next step.
 */
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

using view_dialog = ShellFixture;

// Gives six decimals, so -2.2333333333333334 becomes "-2.233333". The largest double needs 309
// digits, a sign, a point and six decimals, 317 characters, so 512 cannot cut the text. Widening
// char by char works because the output is plain ASCII.
std::wstring Fixed(double value) {
  char text[512] = {};
  std::snprintf(text, sizeof(text), "%lf", value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

// Box texts as typed, both x corners first. SetCorners takes xmin, ymin, xmax, ymax instead, so
// values must be reordered between the two.
struct Corners {
  const wchar_t* xmin;
  const wchar_t* xmax;
  const wchar_t* ymin;
  const wchar_t* ymax;
};

// Types the four corners and presses Ok.
void TypeView(HWND owner, const Corners& typed) {
  // A failed ASSERT here returns from TypeView only; the calling test carries on.
  ASSERT_TRUE(RunCommandWithDialog(owner, IDM_VIEW, [&](HWND dialog) {
    TypeInto(dialog, IDC_VIEW_XMIN, typed.xmin);
    TypeInto(dialog, IDC_VIEW_XMAX, typed.xmax);
    TypeInto(dialog, IDC_VIEW_YMIN, typed.ymin);
    TypeInto(dialog, IDC_VIEW_YMAX, typed.ymax);
    Press(dialog, IDOK);
  }));
}

}  // namespace

TEST_F(view_dialog, typed_view_is_widened_recorded_and_shown_again) {
  StartProgram();  // the default Mandelbrot
  ASSERT_TRUE(WaitForCalculationEnd());
  const ViewWindow before = Current().view;
  const PixelVector pictureBefore = Current().picture.Pixels();
  // Also the index at which the next history entry will appear.
  const int history = Current().historyCount;

  RECT shown{};
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_VIEW, [&](HWND dialog) {
    GetWindowRect(dialog, &shown);
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_XMIN), L"-2.100000");
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_XMAX), L"1.000000");
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_YMIN), Fixed(before.ymin));
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_YMAX), Fixed(before.ymax));
    TypeInto(dialog, IDC_VIEW_XMIN, L"-2");
    TypeInto(dialog, IDC_VIEW_XMAX, L"2");
    TypeInto(dialog, IDC_VIEW_YMIN, L"-2");
    TypeInto(dialog, IDC_VIEW_YMAX, L"2");
    Press(dialog, IDOK);
  }));
  // Full-screen: the screen area above the menu bar.
  RECT screen{0, 0, kScreenWidth, kScreenHeight};
  // The RECT is passed as two POINTs, which turns both corners from client into screen coordinates
  // in one call.
  MapWindowPoints(Window(), HWND_DESKTOP, reinterpret_cast<POINT*>(&screen), 2);
  EXPECT_EQ(shown.left, screen.left);
  EXPECT_EQ(shown.bottom, screen.bottom);

  // Widened to the 240 x 268 surface in y.
  const ViewWindow& view = Current().view;
  EXPECT_DOUBLE_EQ(view.xmin, -2.0);
  EXPECT_DOUBLE_EQ(view.xmax, 2.0);
  // The x span of 4 over 240 pixels gives 4 * 268 / 240 = 4.466667 for y, half of it on each side
  // of 0.
  EXPECT_DOUBLE_EQ(view.ymin, -2.2333333333333334);
  EXPECT_DOUBLE_EQ(view.ymax, 2.2333333333333334);
  // Fatal on failure, because the next line reads the entry at this index.
  ASSERT_EQ(Current().historyCount, history + 1);
  EXPECT_TRUE(Current().history[history].Equals(before));
  ASSERT_TRUE(WaitForCalculationEnd());
  EXPECT_NE(Current().picture.Pixels(), pictureBefore);  // computed again

  // Opened again it shows the applied view; Cancel leaves view and history.
  const ViewWindow applied = Current().view;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_VIEW, [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_XMIN), L"-2.000000");
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_XMAX), L"2.000000");
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_YMIN), L"-2.233333");
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_YMAX), L"2.233333");
    TypeInto(dialog, IDC_VIEW_XMIN, L"-1");
    Press(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(Current().view.Equals(applied));
  EXPECT_EQ(Current().historyCount, history + 1);

  // Closing stores the view with the type's parameters.
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  const std::optional<std::wstring> stored = ReadStringSetting(L"Mandelbrot");
  ASSERT_TRUE(stored.has_value());
  // The stored order is xmin, ymin, xmax, ymax. Searching backwards from position 0 can only match
  // at the start, so this tests the prefix and leaves the parameters after it open.
  EXPECT_EQ(stored->rfind(L"-2.000000,-2.233333,2.000000,2.233333,", 0), 0u) << *stored;
}

TEST_F(view_dialog, boxes_are_read_as_numbers_or_keep_their_corner) {
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  struct Case {
    Corners typed;
    // The rectangle applied; NAN takes that corner of the view before.
    double xmin, xmax, ymin, ymax;
  };
  // NAN equals nothing, itself included, so it is recognised below with std::isnan.
  const double keep = NAN;
  const Case cases[] = {
      {{L"2", L"-2", L"-1", L"1"}, -2, 2, -1, 1},  // a minimum above its maximum is sorted
      {{L"", L"1", L"-1", L"1"}, keep, 1, -1, 1},
      {{L"abc", L"1.5 units", L" 1e-3", L"nan"}, keep, 1.5, 0.001, keep},
      // A hexadecimal number reads as its leading 0, as a decimal-only scan would.
      {{L"0x10", L"inf", L"-0.5", L"1e999"}, 0, keep, -0.5, keep},
  };
  // The cases build on each other: a kept corner is the one the preceding case left behind, so
  // reordering them changes the expected views.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    const ViewWindow before = Current().view;
    ViewWindow expected = before;
    // Going through SetCorners on a copy of the old view gives the expected corners the same
    // adjustment to the surface as the applied ones.
    expected.SetCorners(
        std::isnan(c.xmin) ? before.xmin : c.xmin, std::isnan(c.ymin) ? before.ymin : c.ymin,
        std::isnan(c.xmax) ? before.xmax : c.xmax, std::isnan(c.ymax) ? before.ymax : c.ymax);
    TypeView(Window(), c.typed);
    EXPECT_TRUE(Current().view.Equals(expected));
    ASSERT_TRUE(WaitForCalculationEnd());
  }
}

TEST_F(view_dialog, default_always_records_the_view_it_replaces) {
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  const ViewWindow defaults = Current().view;  // the first start used the defaults
  TypeView(Window(), {L"-1", L"1", L"-1", L"1"});
  const ViewWindow typed = Current().view;
  // Counted after TypeView, since pressing Ok there adds an entry of its own.
  const int history = Current().historyCount;

  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_VIEW, [&](HWND dialog) {
      TypeInto(dialog, IDC_VIEW_XMIN, L"-5");  // not applied by Default
      Press(dialog, IDC_VIEW_DEFAULT);
    }));
    EXPECT_TRUE(Current().view.Equals(defaults));
    ASSERT_EQ(Current().historyCount, history + press);
    // The first press records the typed view; the second records the defaults although the view
    // does not change, so equal neighbours in the history are expected.
    EXPECT_TRUE(Current().history[history + press - 1].Equals(press == 1 ? typed : defaults));
    ASSERT_TRUE(WaitForCalculationEnd());
  }
}

TEST_F(view_dialog, corners_longer_than_the_buffer_are_shown_whole) {
  UseSpyFractals();
  StartProgram();
  Current().StopCalculation();
  Current().view.SetCorners(-1e75, -1e75, 1e75, 1e75);
  // Read back after SetCorners, which may have widened the corners, so the literals would not do
  // for comparison.
  const ViewWindow view = Current().view;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_VIEW, [&](HWND dialog) {
    const std::wstring shown = ItemText(dialog, IDC_VIEW_XMIN);
    // A magnitude of 1e75 takes at least 75 digits; with sign, point and six decimals that makes
    // 83 characters or more.
    EXPECT_GT(shown.size(), 80u);
    EXPECT_EQ(shown, Fixed(view.xmin));
    EXPECT_EQ(ItemText(dialog, IDC_VIEW_YMAX), Fixed(view.ymax));
    Press(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(Current().view.Equals(view));
  // Read back whole: Ok without editing keeps the corners, not a tenth of them.
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_VIEW, [&](HWND dialog) { Press(dialog, IDOK); }));
  EXPECT_DOUBLE_EQ(Current().view.xmin, view.xmin);
  EXPECT_DOUBLE_EQ(Current().view.xmax, view.xmax);
  EXPECT_DOUBLE_EQ(Current().view.ymax, view.ymax);
}
