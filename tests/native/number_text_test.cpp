/*
 * Pins down how text becomes a number. ScanDouble and ScanInt read one number from the start of a
 * wide string and ignore what follows it, while NumberScanner walks along a narrow string and
 * keeps its position from call to call. A failed conversion leaves the caller's variable
 * untouched, which the tables check by presetting it to 42.
 */
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

TEST(number_text, double_takes_finite_decimals_only) {
  struct Case {
    const wchar_t* text;
    bool converts;
    double value;
  };
  // Too large fails while too small becomes 0. The last text is split in two because a hexadecimal
  // escape would otherwise take the digit 1 as part of itself.
  const Case cases[] = {
      {L"1.5", true, 1.5},
      {L"  -2.25 units", true, -2.25},
      {L"+.5", true, 0.5},
      {L"3.", true, 3},
      {L"1e-3", true, 0.001},
      {L"1e", true, 1},  // the exponent needs a digit; "e" is left over
      {L"2E+2x", true, 200},
      {L"1e-400", true, 0},  // underflow is a number, not an error
      {L"1.7976931348623157e308", true, DBL_MAX},
      {L"", false, 0},
      {L"   ", false, 0},
      {L".", false, 0},
      {L"-", false, 0},
      {L"e5", false, 0},
      {L"nan", false, 0},
      {L"-inf", false, 0},
      {L"infinity", false, 0},
      {L"1e999", false, 0},
      {L"-1e309", false, 0},
      {L"x1", false, 0},
      {L"\x2212"
       L"1",
       false, 0},  // a minus sign outside ASCII
  };
  for (const Case& test : cases) {
    double value = 42;
    EXPECT_EQ(ScanDouble(test.text, &value), test.converts) << test.text;
    EXPECT_EQ(value, test.converts ? test.value : 42) << test.text;
  }
  // A hexadecimal float reads as its leading 0, as a decimal-only %lf would.
  double value = 42;
  EXPECT_TRUE(ScanDouble(L"0x1p3", &value));
  EXPECT_EQ(value, 0);
}

TEST(number_text, int_fails_outside_int_alike_everywhere) {
  struct Case {
    const wchar_t* text;
    bool converts;
    int value;
  };
  // Both ends of the int range convert and the next value beyond each fails; it is not clamped.
  // Reading stops at the first character that is no decimal digit, so 3.9 gives 3 and 0x10 gives
  // 0.
  const Case cases[] = {
      {L"5", true, 5},
      {L" -17 apples", true, -17},
      {L"+0", true, 0},
      {L"2147483647", true, INT_MAX},
      {L"-2147483648", true, INT_MIN},
      {L"2147483648", false, 0},
      {L"-2147483649", false, 0},
      {L"99999999999999999999", false, 0},
      {L"3.9", true, 3},
      {L"", false, 0},
      {L"+", false, 0},
      {L"abc", false, 0},
      {L"0x10", true, 0},
  };
  for (const Case& test : cases) {
    int value = 42;
    EXPECT_EQ(ScanInt(test.text, &value), test.converts) << test.text;
    EXPECT_EQ(value, test.converts ? test.value : 42) << test.text;
  }
}

TEST(number_text, unsigned_wraps_a_minus_as_strtoul_and_fails_beyond_32_bits) {
  struct Case {
    const char* text;
    bool converts;
    unsigned value;
    std::size_t end;
  };
  // The range applies to the digits before the minus: 4294967295 is accepted and negated to 1
  // modulo 2^32, while 4294967296 fails with either sign. The last column counts the characters
  // used, including leading spaces and the sign.
  const Case cases[] = {
      {"5000,", true, 5000, 4},
      {" +7", true, 7, 3},
      {"-1", true, 4294967295u, 2},
      {"-4294967295", true, 1, 11},
      {"4294967295", true, 4294967295u, 10},
      {"4294967296", false, 0, 0},
      {"-4294967296", false, 0, 0},
      {"99999999999999999999999", false, 0, 0},
      {"-", false, 0, 0},
      {"", false, 0, 0},
      {"nan", false, 0, 0},
  };
  for (const Case& test : cases) {
    NumberScanner scan(test.text);
    unsigned value = 42;
    EXPECT_EQ(scan.Unsigned(&value), test.converts) << test.text;
    EXPECT_EQ(value, test.converts ? test.value : 42u) << test.text;
    // The position is compared only after a success; this table says nothing about where a failed
    // read leaves it.
    if (test.converts) {
      EXPECT_EQ(scan.position(), test.end) << test.text;
    }
  }
}

TEST(number_text, scanner_walks_a_field_list) {
  NumberScanner scan("1.5, -2,x");
  double d = 0;
  int i = 0;
  // The && chain reads strictly from left to right and ends at the first failure. Int skips the
  // space before -2 by itself.
  EXPECT_TRUE(scan.Double(&d) && scan.Literal(',') && scan.Int(&i) && scan.Literal(','));
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(i, -2);
  EXPECT_FALSE(scan.Double(&d));
  // The x has index 8, so the failed read consumed nothing.
  EXPECT_EQ(scan.position(), 8u);
}
