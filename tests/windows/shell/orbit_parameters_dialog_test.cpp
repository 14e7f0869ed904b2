/*
 * Operates the parameters dialog of the orbit types and checks how typed text turns into
 * parameters, and whether the calculation starts again. An orbit type has to be created first,
 * because the program starts with Mandelbrot. To detect a restart, a test stops the orbit, sets
 * its point count to zero and gives it a small limit; a count equal to the limit then means that a
 * new run took place. Stored values are read last, since reading them closes the window.
 */
#include <windows.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "orbit/orbit_fractal.h"
#include "orbit/orbit_parameter_text.h"
#include "resources/resource_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

constexpr std::uint32_t kPointLimit = 1000;

// Adds access to the current fractal as an orbit, the restart check and the reading of stored
// parameters to the common fixture.
class OrbitParametersDialogFixture : public ShellFixture {
 protected:
  // The reference cast throws std::bad_cast if the current fractal is no orbit type, and there
  // must be a current fractal, so this cannot be used once the window is closed.
  OrbitFractal& Orbit() { return dynamic_cast<OrbitFractal&>(Current()); }

  // Stops the endless orbit and makes the next calculation end after a few
  // points, so that a restart shows as a finished run over a cleared count.
  void StopForRestartCheck() {
    // Stopping comes first: a thread still running could add points after the count was set to
    // zero and so fake a restart.
    Orbit().StopCalculation();
    Orbit().pointLimit = kPointLimit;
    Orbit().points = 0;
  }
  // That the calculation has ended is also true if none was started. Only the count tells the two
  // apart: 1000 after a restart, 0 without one.
  bool Restarted() { return WaitForCalculationEnd() && Orbit().points.load() == kPointLimit; }
  bool NotRestarted() {
    // Handles waiting messages first, so that a restart which was merely posted would show up in
    // the thread and the count.
    PumpQueued();
    return !Orbit().HasThread() && Orbit().points.load() == 0;
  }

  // The stored text of a type after the window closed.
  OrbitParameters StoredAfterClose(const wchar_t* name) {
    // The parameters are written during the close, and the current fractal is gone afterwards.
    // That makes this the last step of a test.
    SendMessageW(Window(), WM_CLOSE, 0, 0);
    // Starts out zeroed, because a missing or unreadable text only records a failure and the
    // struct is returned all the same.
    OrbitParameters stored{};
    const std::optional<std::wstring> text = ReadStringSetting(name);
    EXPECT_TRUE(text && ParseOrbitParameterText(*text, &stored)) << (text ? *text : L"none");
    return stored;
  }
};
using orbit_parameters_dialog = OrbitParametersDialogFixture;

}  // namespace

TEST_F(orbit_parameters_dialog, labels_and_disabled_edits_follow_the_type) {
  struct Case {
    int type;
    const wchar_t* labels[3];
    bool enabled[3];
  };
  // A parameter the type does not use has the label "---" and a disabled edit. Martin, type 7,
  // uses only the first, while Gingerbreadman, type 9, uses two and labels them as a starting
  // point.
  const Case cases[] = {
      {1, {L"A:", L"B:", L"C:"}, {true, true, true}},
      {4, {L"A:", L"B:", L"C:"}, {true, true, true}},
      {7, {L"A:", L"---", L"---"}, {true, false, false}},
      {8, {L"A:", L"B:", L"---"}, {true, true, false}},
      {9, {L"X[0]:", L"Y[0]:", L"---"}, {true, true, false}},
  };
  const int labels[] = {IDC_ORBIT_LABEL_A, IDC_ORBIT_LABEL_B, IDC_ORBIT_LABEL_C};
  const int edits[] = {IDC_ORBIT_A, IDC_ORBIT_B, IDC_ORBIT_C};
  StartProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(CreateFractalOfType(c.type, c.type));
    ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
      EXPECT_EQ(Caption(dialog), L"Parameters");
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ItemText(dialog, labels[i]), c.labels[i]) << i;
        EXPECT_EQ(ItemEnabled(dialog, edits[i]), c.enabled[i]) << i;
      }
      // Leaves through Cancel, so looking at the labels changes no parameters before the next type
      // is created.
      Press(dialog, IDCANCEL);
    }));
  }
}

TEST_F(orbit_parameters_dialog, martin_shows_pi_in_six_digits_and_ok_stores_them_and_restarts) {
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(7, 7));
  // The stored value must have its full precision at first, or the loss caused by the six digits
  // could not be seen.
  ASSERT_DOUBLE_EQ(Orbit().a, 3.141592653589793);
  StopForRestartCheck();
  std::wstring a, b, c;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    a = ItemText(dialog, IDC_ORBIT_A);
    b = ItemText(dialog, IDC_ORBIT_B);  // disabled, still shown
    c = ItemText(dialog, IDC_ORBIT_C);
    Press(dialog, IDOK);
  }));
  EXPECT_EQ(a, L"3.14159");
  EXPECT_EQ(b, L"0");
  EXPECT_EQ(c, L"0");
  // OK reads the box even though nothing was typed: 3.141592653589793 was shown as "3.14159", and
  // exactly that shorter number becomes the parameter.
  EXPECT_EQ(Orbit().a, 3.14159);
  EXPECT_TRUE(Restarted());
  EXPECT_EQ(StoredAfterClose(L"Martin").a, 3.14159);
}

TEST_F(orbit_parameters_dialog, gingerbreadman_starts_anew_from_the_typed_point) {
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(9, 9));
  StopForRestartCheck();
  // Replaces the limit of 1000 set by the helper, so that x and y can be worked out by hand: from
  // (0.5, -1.25) one step leads to x = 2.75 and y = 0.5.
  Orbit().pointLimit = 1;  // one step from the typed point
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    TypeInto(dialog, IDC_ORBIT_A, L"0.5");
    TypeInto(dialog, IDC_ORBIT_B, L"-1.25");
    Press(dialog, IDOK);
  }));
  ASSERT_TRUE(WaitForCalculationEnd());
  EXPECT_EQ(Orbit().a, 0.5);
  EXPECT_EQ(Orbit().b, -1.25);
  // x(1) = 1 - y(0) + |x(0)|, y(1) = x(0)
  EXPECT_EQ(Orbit().x, 1 + 1.25 + 0.5);
  EXPECT_EQ(Orbit().y, 0.5);
}

// Typed texts of a, b, c, points per colour and the random-colour box: a box
// that holds no number keeps its parameter; points per colour reads as _wtol.
TEST_F(orbit_parameters_dialog, ok_takes_what_was_typed) {
  // The boxes treat bad input differently: "abc" leaves a at 10, but as points per colour it gives
  // 0. In both kinds a number at the front counts and the rest is ignored, so "  7.25xyz" gives
  // 7.25 and "12abc" gives 12.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* c;
    const wchar_t* pointsPerColor;
    double expectedA, expectedB, expectedC;
    int expectedPoints;
  };
  // Each case starts from a = 10, b = 20, c = 30.
  const Case cases[] = {
      {L"1.5", L"-2", L"3e2", L"1", 1.5, -2, 300, 1},
      {L"abc", L"", L"  7.25xyz", L"12abc", 10, 20, 7.25, 12},
      {L"nan", L"inf", L"0x10", L"", 10, 20, 0, 0},  // "0x10" reads as 0, as %lf does
      {L"1e999", L"-", L"4", L"abc", 10, 20, 4, 0},
      {L"2", L"3", L"4", L"99999999999", 2, 3, 4, INT_MAX},  // beyond int: held at the largest
      {L"2", L"3", L"4", L" -7", 2, 3, 4, -7},
  };
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b << "," << c.c << "," << c.pointsPerColor);
    // Restores the same start in every round, so a parameter that was kept shows as 10, 20 or 30
    // and cannot be mistaken for the result of the case before.
    Orbit().SetParameters(10, 20, 30);
    const bool randomBefore = Orbit().randomColor.load();
    ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
      EXPECT_EQ(ItemChecked(dialog, IDC_ORBIT_RANDOM_COLOR), randomBefore);
      TypeInto(dialog, IDC_ORBIT_A, c.a);
      TypeInto(dialog, IDC_ORBIT_B, c.b);
      TypeInto(dialog, IDC_ORBIT_C, c.c);
      TypeInto(dialog, IDC_ORBIT_POINTS_PER_COLOR, c.pointsPerColor);
      Press(dialog, IDC_ORBIT_RANDOM_COLOR);
      Press(dialog, IDOK);
    }));
    EXPECT_EQ(Orbit().a, c.expectedA);
    EXPECT_EQ(Orbit().b, c.expectedB);
    EXPECT_EQ(Orbit().c, c.expectedC);
    EXPECT_EQ(Orbit().GetPointsPerColor(), c.expectedPoints);
    EXPECT_EQ(Orbit().randomColor.load(), !randomBefore);
  }
  // What was stored comes from the last row of the table, so changing that row means changing the
  // two expectations below.
  const OrbitParameters stored = StoredAfterClose(L"Hopalong");
  EXPECT_EQ(stored.a, 2);
  // The stored struct is compared as unsigned, where -7 becomes 4294967289 with 32 bits. The
  // conversion keeps the bits, so the typed negative number survives.
  EXPECT_EQ(stored.pointsPerColor, static_cast<unsigned>(-7));
}

TEST_F(orbit_parameters_dialog, default_closes_at_once_and_keeps_the_colours) {
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(8, 8));
  // All values are moved away from the defaults first, including c, whose box is disabled for this
  // type but which must still go back to 0.
  Orbit().SetParameters(1, 2, 3);
  Orbit().SetPointsPerColor(77);
  Orbit().randomColor = false;
  StopForRestartCheck();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    TypeInto(dialog, IDC_ORBIT_A, L"5");
    // No OK follows: this button alone applies the defaults and closes the dialog. The "5" typed
    // just before must be lost.
    Press(dialog, IDC_ORBIT_DEFAULT);
  }));
  EXPECT_EQ(Orbit().a, 1.4);
  EXPECT_EQ(Orbit().b, 0.3);
  EXPECT_EQ(Orbit().c, 0);
  EXPECT_EQ(Orbit().GetPointsPerColor(), 77);
  EXPECT_FALSE(Orbit().randomColor.load());
  EXPECT_TRUE(Restarted());
}

TEST_F(orbit_parameters_dialog, cancel_changes_nothing_and_does_not_restart) {
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(1, 1));
  StopForRestartCheck();
  const int points = Orbit().GetPointsPerColor();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    TypeInto(dialog, IDC_ORBIT_A, L"999");
    TypeInto(dialog, IDC_ORBIT_POINTS_PER_COLOR, L"3");
    Press(dialog, IDCANCEL);
  }));
  EXPECT_EQ(Orbit().a, 10);
  EXPECT_EQ(Orbit().GetPointsPerColor(), points);
  // Checked before the stored text is read, because that closes the window and takes the fractal
  // with it.
  EXPECT_TRUE(NotRestarted());
  EXPECT_EQ(StoredAfterClose(L"Hopalong").a, 10);
}
