/*
 * Checks the text form of the orbit parameters: nine comma-separated fields holding four corners,
 * a, b, c, the points per color and the random color flag. Formatting and parsing are tested
 * separately and then as a round trip, which is exact only for values that fit the printed digits.
 * Parsing either fills the whole structure or returns false and leaves it alone.
 */
#include "orbit/orbit_parameter_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(orbit_parameter_text, formats_corners_fixed_and_parameters_short) {
  struct Case {
    OrbitParameters parameters;
    const wchar_t* text;
  };
  // Corners have six decimals, so 0.0000004 is written as 0.000000 and a negative one keeps only
  // its sign. The parameters a, b and c have six significant digits and switch to an exponent when
  // very small or large: -123456789 becomes -1.23457e+08.
  const Case cases[] = {
      {{-120, -134, 120, 134, 10, 20, 30, 5000, 1},
       L"-120.000000,-134.000000,120.000000,134.000000,10,20,30,5000,1"},
      {{-2, -2.2333333333, 2, 2.2333333333, 3.141592653589793, 1e-7, -123456789, 0, 0},
       L"-2.000000,-2.233333,2.000000,2.233333,3.14159,1e-07,-1.23457e+08,0,0"},
      {{0.0000004, -0.0000004, 1e15, 0, 0.3, -0.1, 0, 4294967295u, 1},
       L"0.000000,-0.000000,1000000000000000.000000,0.000000,0.3,-0.1,0,4294967295,1"},
  };
  for (const Case& test : cases) EXPECT_EQ(FormatOrbitParameterText(test.parameters), test.text);
}

TEST(orbit_parameter_text, round_trip_keeps_six_digits) {
  const OrbitParameters original{{-4.5, -5.1, 8.5, 9.1}, 3.141592653589793, 0.3, 0, 17, 0};
  OrbitParameters parsed{};
  ASSERT_TRUE(ParseOrbitParameterText(FormatOrbitParameterText(original), &parsed));
  EXPECT_EQ(parsed.corners.xmin, -4.5);
  EXPECT_EQ(parsed.corners.ymin, -5.1);
  EXPECT_EQ(parsed.corners.xmax, 8.5);
  EXPECT_EQ(parsed.corners.ymax, 9.1);
  // Only this value loses digits; the others need six or fewer and come back exactly.
  EXPECT_EQ(parsed.a, 3.14159);
  EXPECT_EQ(parsed.b, 0.3);
  EXPECT_EQ(parsed.c, 0);
  EXPECT_EQ(parsed.pointsPerColor, 17u);
  EXPECT_EQ(parsed.randomColor, 0u);
}

TEST(orbit_parameter_text, accepts_what_the_scan_accepts_and_nothing_else) {
  struct Case {
    std::wstring text;
    bool accepted;
    double a;
    unsigned pointsPerColor;
  };
  // The case with the embedded null passes its length, 18, because the string would otherwise end
  // after the fourth field and not test what follows. Infinity and NaN are refused whether spelled
  // out or reached by overflow, as with 1e999.
  const Case cases[] = {
      {L"1,2,3,4,5,6,7,8,9", true, 5, 8},
      {L"1,2,3,4,5e1,6,7,8,9", true, 50, 8},
      // The scan skips blanks before a number and ignores what follows the ninth field.
      {L" 1, 2, 3, 4, 5, 6, 7, 8, 9 and more", true, 5, 8},
      // %u takes a minus sign and wraps, as the C library does.
      {L"1,2,3,4,5,6,7,-1,1", true, 5, 4294967295u},
      {L"1,2,3,4,5,6,7,4294967295,1", true, 5, 4294967295u},
      // Beyond 32 bits the C libraries disagree (cut or saturated): refused.
      {L"1,2,3,4,5,6,7,4294967296,1", false, 0, 0},
      {L"", false, 0, 0},
      {L"1,2,3", false, 0, 0},
      {L"1,2,3,4,5,6,7,8", false, 0, 0},
      {L"1,2,3,4,5,6,7,8,", false, 0, 0},
      {L"1;2;3;4;5;6;7;8;9", false, 0, 0},
      {L"1 ,2,3,4,5,6,7,8,9", false, 0, 0},  // no blank before a comma
      {L"1,2,3,4,5,6,7,x,9", false, 0, 0},
      {L"1,2,3,4,5,6,7,8,+", false, 0, 0},
      {std::wstring(L"1,2,3,4\0,5,6,7,8,9", 18), false, 0, 0},
      {L"1,2,3,4,5,6,7,8,\x0669", false, 0, 0},      // Arabic-Indic nine
      {L"1,2,3,4,5,6,7,8,\U00010031", false, 0, 0},  // beyond 16 bits
      {L"nan,2,3,4,5,6,7,8,9", false, 0, 0},
      {L"1,2,3,4,inf,6,7,8,9", false, 0, 0},
      {L"1,2,3,4,5,6,1e999,8,9", false, 0, 0},
  };
  for (const Case& test : cases) {
    OrbitParameters parsed{};
    // A mark that no accepted case expects, so a partial write by a failing parse would be
    // noticed.
    parsed.a = -77;
    const bool accepted = ParseOrbitParameterText(test.text, &parsed);
    EXPECT_EQ(accepted, test.accepted) << std::string(test.text.begin(), test.text.end());
    if (test.accepted) {
      EXPECT_EQ(parsed.a, test.a);
      EXPECT_EQ(parsed.pointsPerColor, test.pointsPerColor);
    } else {
      EXPECT_EQ(parsed.a, -77);  // untouched on failure
    }
  }
}

TEST(orbit_parameter_text, long_and_odd_input_is_safe) {
  OrbitParameters parsed{};
  EXPECT_FALSE(ParseOrbitParameterText(std::wstring(100000, L'9'), &parsed));
  EXPECT_FALSE(ParseOrbitParameterText(std::wstring(100000, L','), &parsed));
  // The text itself is valid here; the call is refused because there is nowhere to put the result.
  EXPECT_FALSE(ParseOrbitParameterText(L"1,2,3,4,5,6,7,8,9", nullptr));
  std::wstring longNumbers;
  for (int i = 0; i < 9; ++i) longNumbers += std::wstring(5000, L'1') + L",";
  EXPECT_FALSE(ParseOrbitParameterText(longNumbers, &parsed));  // 5000 digits overflow to inf
}
