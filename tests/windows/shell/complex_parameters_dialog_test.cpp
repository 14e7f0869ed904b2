/*
 * Drives the parameters dialog of a running program and checks what it shows and what Ok, Cancel
 * and Default leave in the current fractal. Tests begin with StartJulia, may then alter the
 * fractal directly, and work on the controls in a callback that runs while the dialog is open. To
 * see whether a calculation was restarted, StopForRestartCheck comes before the dialog and
 * Restarted or NotRestarted after it.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "complex/complex_fractal.h"
#include "complex/complex_parameter_text.h"
#include "resources/resource_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

class ComplexParametersDialogFixture : public ShellFixture {
 protected:
  // A Julia fractal with its defaults: 200 iterations, c = -0.7 + 0.3i,
  // integer algorithm, Relief with amount 100.
  void StartJulia() {
    StartProgram();
    ASSERT_TRUE(CreateFractalOfType(6, 6));
    ASSERT_EQ(Complex().maxIterations, 200);
    ASSERT_EQ(Complex().method.load(), kRelief);
  }
  // Looks up the current fractal at every call, so no reference outlives a replaced one. The cast
  // throws if the fractal is of another type.
  ComplexFractal& Complex() { return dynamic_cast<ComplexFractal&>(Current()); }

  // A restart shows as a calculation that ran over a cleared count.
  void StopForRestartCheck() {
    // Stopped before the count is cleared, since a calculation still running could raise it again.
    Complex().StopCalculation();
    Complex().points = 0;
  }
  bool Restarted() { return WaitForCalculationEnd() && Complex().points.load() > 0; }
  bool NotRestarted() {
    // Queued messages are handled first, so that a restart still waiting among them would be
    // noticed.
    PumpQueued();
    return !Complex().HasThread() && Complex().points.load() == 0;
  }

  // Opens the dialog, lets `user` work on it and presses Ok.
  void EditAndOk(const std::function<void(HWND)>& user) {
    ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
      user(dialog);
      Press(dialog, IDOK);
    }));
  }
};
using complex_parameters_dialog = ComplexParametersDialogFixture;

}  // namespace

TEST_F(complex_parameters_dialog, opens_with_the_fractals_values) {
  StartJulia();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    EXPECT_EQ(Caption(dialog), L"Complex Parameters");
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_ITERATIONS), L"200");
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_REAL0), L"-0.700000");
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_IMAG0), L"0.300000");
    EXPECT_EQ(ComboEntry(dialog, IDC_COMPLEX_METHOD, 0), L"Simple");
    EXPECT_EQ(ComboEntry(dialog, IDC_COMPLEX_METHOD, 1), L"Relief");
    EXPECT_EQ(ComboEntry(dialog, IDC_COMPLEX_METHOD, 2), L"Tesseral");
    EXPECT_EQ(ComboSelection(dialog, IDC_COMPLEX_METHOD), 1);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_RELIEF), L"100");
    EXPECT_TRUE(ItemEnabled(dialog, IDC_COMPLEX_RELIEF));
    EXPECT_TRUE(ItemChecked(dialog, IDC_COMPLEX_INTEGER));
    Press(dialog, IDCANCEL);
  }));
}

// 1e75 in "%lf" takes 82 characters, more than the box's 80-character buffer:
// shown whole, and Ok on the unchanged box reads back the same number.
TEST_F(complex_parameters_dialog, an_overlong_number_is_shown_whole_and_read_back) {
  StartJulia();
  Complex().SetComplexParameters(200, 1e75, -1e75, true);
  char formatted[128];
  std::snprintf(formatted, sizeof(formatted), "%lf", 1e75);
  const std::string ascii = formatted;
  const std::wstring expected(ascii.begin(), ascii.end());
  // The double nearest to 1e75 lies just below it and prints 75 digits, the point and 6 decimals:
  // 75 + 1 + 6 = 82.
  ASSERT_EQ(expected.size(), 82u);
  std::wstring real0, imag0;
  EditAndOk([&](HWND dialog) {
    real0 = ItemText(dialog, IDC_COMPLEX_REAL0);
    imag0 = ItemText(dialog, IDC_COMPLEX_IMAG0);
  });
  EXPECT_EQ(real0, expected);
  EXPECT_EQ(imag0, L"-" + expected);
  // Compared exactly: with every digit before the point shown, the text leads back to the very
  // same double.
  EXPECT_EQ(Complex().real0, 1e75);
  EXPECT_EQ(Complex().imag0, -1e75);
}

TEST_F(complex_parameters_dialog, the_relief_field_serves_only_relief) {
  StartJulia();
  Complex().SetMethod(kTesseral);
  // Set while another method is active: the dialog hides the amount but must bring it back once
  // Relief is chosen.
  Complex().reliefAmount = 37;
  EditAndOk([&](HWND dialog) {
    EXPECT_EQ(ComboSelection(dialog, IDC_COMPLEX_METHOD), 2);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_RELIEF), L"");
    EXPECT_FALSE(ItemEnabled(dialog, IDC_COMPLEX_RELIEF));
    ChooseComboEntry(dialog, IDC_COMPLEX_METHOD, kRelief);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_RELIEF), L"37");
    EXPECT_TRUE(ItemEnabled(dialog, IDC_COMPLEX_RELIEF));
    // Its arrows count up from the stored amount, in steps of 1.
    ClickArrow(dialog, IDC_COMPLEX_RELIEF_SPIN, true);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_RELIEF), L"38");
  });
  EXPECT_EQ(Complex().method.load(), kRelief);
  EXPECT_EQ(Complex().reliefAmount.load(), 38);

  // Simple: the field is emptied and whatever it then holds is not read.
  EditAndOk([&](HWND dialog) {
    ChooseComboEntry(dialog, IDC_COMPLEX_METHOD, kSimple);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_RELIEF), L"");
    EXPECT_FALSE(ItemEnabled(dialog, IDC_COMPLEX_RELIEF));
    TypeInto(dialog, IDC_COMPLEX_RELIEF, L"7");
  });
  EXPECT_EQ(Complex().method.load(), kSimple);
  EXPECT_EQ(Complex().reliefAmount.load(), 38);
}

// The amount keeps only its low 8 bits: 300 - 256 = 44, 256 gives 0 and -1 gives 255. Numbers are
// read from the start of the text up to the first character that does not fit, so " 42xyz" is 42
// and "12.9" is 12.
TEST_F(complex_parameters_dialog, typed_iterations_and_relief_amounts) {
  struct Case {
    const wchar_t* iterations;
    const wchar_t* relief;
    int expectedIterations;
    int expectedRelief;
  };
  // Each case starts from 200 iterations and a relief amount of 100.
  const Case cases[] = {
      {L"5", L"300", 5, 44},         // below the arrows' range, yet taken; the amount wraps
      {L"20000", L"256", 20000, 0},  // above it
      {L"0", L"255", 200, 255},      // fewer than 1 iteration is ignored
      {L"", L"-1", 200, 255},
      {L"abc", L"abc", 200, 100},                  // no number: the value stays
      {L"99999999999", L"99999999999", 200, 100},  // beyond int: the value stays
      {L" 42xyz", L"12.9", 42, 12},
  };
  StartJulia();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iterations << " / " << c.relief);
    // Restored for each case, or "the value stays" would be checked against the result of the case
    // before.
    Complex().SetComplexParameters(200, -0.7, 0.3, true);
    Complex().reliefAmount = 100;
    EditAndOk([&](HWND dialog) {
      TypeInto(dialog, IDC_COMPLEX_ITERATIONS, c.iterations);
      TypeInto(dialog, IDC_COMPLEX_RELIEF, c.relief);
    });
    EXPECT_EQ(Complex().maxIterations, c.expectedIterations);
    EXPECT_EQ(Complex().reliefAmount.load(), c.expectedRelief);
  }
}

TEST_F(complex_parameters_dialog, the_iteration_arrows_stop_at_their_range) {
  StartJulia();
  EditAndOk([&](HWND dialog) {
    TypeInto(dialog, IDC_COMPLEX_ITERATIONS, L"9995");
    // 9995 + 10 would be 10005, so the arrow stops at the upper end, 10000.
    ClickArrow(dialog, IDC_COMPLEX_ITERATIONS_SPIN, true);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_ITERATIONS), L"10000");  // no thousands separator
    ClickArrow(dialog, IDC_COMPLEX_ITERATIONS_SPIN, true);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_ITERATIONS), L"10000");

    TypeInto(dialog, IDC_COMPLEX_ITERATIONS, L"30");
    ClickArrow(dialog, IDC_COMPLEX_ITERATIONS_SPIN, false);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_ITERATIONS), L"20");  // steps of 10
    // The first click goes from 20 to 10, the lower end; the other two must change nothing.
    for (int i = 0; i < 3; ++i) ClickArrow(dialog, IDC_COMPLEX_ITERATIONS_SPIN, false);
    EXPECT_EQ(ItemText(dialog, IDC_COMPLEX_ITERATIONS), L"10");
  });
  EXPECT_EQ(Complex().maxIterations, 10);
}

TEST_F(complex_parameters_dialog, ok_stores_and_restarts_and_the_settings_keep_it) {
  StartJulia();
  // With the count at zero and no calculation running, a later count above zero can only come from
  // a restart by Ok.
  StopForRestartCheck();
  EditAndOk([&](HWND dialog) {
    TypeInto(dialog, IDC_COMPLEX_ITERATIONS, L"150");
    TypeInto(dialog, IDC_COMPLEX_REAL0, L"0.25");
    TypeInto(dialog, IDC_COMPLEX_IMAG0, L"nan");  // no number: stays 0.3
    Press(dialog, IDC_COMPLEX_INTEGER);
    ChooseComboEntry(dialog, IDC_COMPLEX_METHOD, kTesseral);
  });
  EXPECT_TRUE(Restarted());
  EXPECT_EQ(Complex().real0, 0.25);
  EXPECT_EQ(Complex().imag0, 0.3);
  EXPECT_FALSE(Complex().integerAlgorithm);
  EXPECT_EQ(Complex().method.load(), kTesseral);

  // Sent and not posted, so closing has been handled before the stored text is read.
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  ComplexParameters stored;
  const std::optional<std::wstring> text = ReadStringSetting(L"Julia");
  ASSERT_TRUE(text && ParseComplexParameterText(*text, &stored));
  EXPECT_EQ(stored.maxIterations, 150);
  EXPECT_EQ(stored.real0, 0.25);
  // Exact equality demands that the stored text carries enough digits to give the same double
  // again.
  EXPECT_EQ(stored.imag0, 0.3);
  EXPECT_EQ(stored.integerAlgorithm, 0);
  EXPECT_EQ(stored.method, kTesseral);
  // The amount is kept although Tesseral does not use it.
  EXPECT_EQ(stored.reliefAmount, 100);
}

// Choosing a method changes the dialog's relief field at once, so this makes sure that the fractal
// itself waits for Ok and that no calculation starts.
TEST_F(complex_parameters_dialog, cancel_after_changing_the_method_changes_nothing) {
  StartJulia();
  StopForRestartCheck();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    ChooseComboEntry(dialog, IDC_COMPLEX_METHOD, kTesseral);
    TypeInto(dialog, IDC_COMPLEX_ITERATIONS, L"50");
    Press(dialog, IDCANCEL);
  }));
  EXPECT_EQ(Complex().method.load(), kRelief);
  EXPECT_EQ(Complex().maxIterations, 200);
  EXPECT_TRUE(NotRestarted());
}

TEST_F(complex_parameters_dialog, default_closes_at_once_with_the_types_defaults) {
  StartJulia();
  // These values differ from the defaults, so each check below shows a real reset. The 77 typed
  // later must be dropped as well.
  Complex().SetComplexParameters(50, 0.1, 0.2, false);
  Complex().reliefAmount = 5;
  StopForRestartCheck();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_PARAMETERS, [&](HWND dialog) {
    TypeInto(dialog, IDC_COMPLEX_ITERATIONS, L"77");
    // No Ok follows, so the dialog has to close by this button alone.
    Press(dialog, IDC_COMPLEX_DEFAULT);
  }));
  EXPECT_TRUE(Restarted());
  EXPECT_EQ(Complex().maxIterations, 200);
  EXPECT_EQ(Complex().real0, -0.7);
  EXPECT_EQ(Complex().imag0, 0.3);
  EXPECT_TRUE(Complex().integerAlgorithm);
  EXPECT_EQ(Complex().reliefAmount.load(), 100);
}
