/*
 * Turns a view and its parameters into one line of text and back. Both directions spell out the
 * same field order by hand, so a field added or moved in one must change in the other too.
 */
#include "complex/complex_parameter_text.h"

#include <cstdio>
#include <vector>

#include "engine/number_text.h"

// Corners keep six digits after the point and real0 and imag0 six significant digits, so a round
// trip can move a value: 0.12345678 comes back as 0.123457.
std::wstring FormatComplexParameterText(const ComplexParameters& p) {
  static constexpr const char* kFormat = "%lf,%lf,%lf,%lf,%d,%lg,%lg,%d,%d,%d";
  const PlaneRect& v = p.corners;
  // This first call only measures; the length leaves out the terminator, hence the extra char in
  // the buffer.
  const int length =
      std::snprintf(nullptr, 0, kFormat, v.xmin, v.ymin, v.xmax, v.ymax, p.maxIterations, p.real0,
                    p.imag0, p.integerAlgorithm, p.method, p.reliefAmount);
  if (length <= 0) return std::wstring();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::snprintf(buffer.data(), buffer.size(), kFormat, v.xmin, v.ymin, v.xmax, v.ymax,
                p.maxIterations, p.real0, p.imag0, p.integerAlgorithm, p.method, p.reliefAmount);
  return std::wstring(buffer.begin(), buffer.begin() + length);
}

bool ParseComplexParameterText(const std::wstring& text, ComplexParameters* out) {
  if (out == nullptr) return false;
  // The text is ASCII; any other character becomes one that no field accepts.
  // Only finite numbers convert, so a view of "nan" or "inf" never applies.
  const std::string narrow = NarrowAscii(text);
  // Filled field by field, so a failure halfway spoils only this local copy.
  ComplexParameters p;
  NumberScanner scan(narrow);
  PlaneRect& v = p.corners;
  // && runs left to right and stops at the first mismatch, which keeps the scanner in step with
  // the fields. Ranges are not tested: a negative maxIterations reaches the caller.
  const bool ok = scan.Double(&v.xmin) && scan.Literal(',') && scan.Double(&v.ymin) &&
                  scan.Literal(',') && scan.Double(&v.xmax) && scan.Literal(',') &&
                  scan.Double(&v.ymax) && scan.Literal(',') && scan.Int(&p.maxIterations) &&
                  scan.Literal(',') && scan.Double(&p.real0) && scan.Literal(',') &&
                  scan.Double(&p.imag0) && scan.Literal(',') && scan.Int(&p.integerAlgorithm) &&
                  scan.Literal(',') && scan.Int(&p.method) && scan.Literal(',') &&
                  scan.Int(&p.reliefAmount);
  if (!ok) return false;
  *out = p;
  return true;
}
