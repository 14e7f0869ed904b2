#include "complex/complex_parameter_text.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A scanner with the rules of the scanf conversions the text uses: %lf and %d
// skip leading white space, a literal ',' matches exactly one comma. The
// conversions are the C library's own (strtod, strtoll). One departure, made
// on purpose: scanf leaves an integer that does not fit undefined; here such
// a field does not convert, so the text is not applied.
class FieldScanner {
 public:
  explicit FieldScanner(const char* text) : cursor_(text) {}

  bool Double(double* value) {
    char* end = nullptr;
    const double result = std::strtod(cursor_, &end);
    if (end == cursor_) return false;
    cursor_ = end;
    *value = result;
    return true;
  }

  bool Int(int* value) {
    const char* start = cursor_;
    while (IsSpace(*start)) ++start;
    // strtoll would also take a "0x" prefix or locale digits; %d takes
    // neither, so the sign and digits are checked first.
    const char* digits = start;
    if (*digits == '+' || *digits == '-') ++digits;
    if (*digits < '0' || *digits > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long long result = std::strtoll(start, &end, 10);
    if (errno == ERANGE || result < INT_MIN || result > INT_MAX) return false;
    cursor_ = end;
    *value = static_cast<int>(result);
    return true;
  }

  bool Comma() {
    if (*cursor_ != ',') return false;
    ++cursor_;
    return true;
  }

 private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  const char* cursor_;
};

}  // namespace

std::wstring FormatComplexParameterText(const ComplexParameters& p) {
  static constexpr const char* kFormat = "%lf,%lf,%lf,%lf,%d,%lg,%lg,%d,%d,%d";
  const int length = std::snprintf(nullptr, 0, kFormat, p.xmin, p.ymin, p.xmax, p.ymax,
                                   p.maxIterations, p.real0, p.imag0, p.integerAlgorithm,
                                   p.method, p.reliefAmount);
  if (length <= 0) return std::wstring();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::snprintf(buffer.data(), buffer.size(), kFormat, p.xmin, p.ymin, p.xmax, p.ymax,
                p.maxIterations, p.real0, p.imag0, p.integerAlgorithm, p.method, p.reliefAmount);
  return std::wstring(buffer.begin(), buffer.begin() + length);
}

bool ParseComplexParameterText(const std::wstring& text, ComplexParameters* out) {
  if (out == nullptr) return false;
  // The text is ASCII; any other character becomes one that no field accepts.
  std::string narrow;
  narrow.reserve(text.size());
  for (const wchar_t c : text) {
    narrow.push_back(static_cast<std::uint32_t>(c) < 0x80u ? static_cast<char>(c) : '\x7f');
  }

  ComplexParameters p;
  FieldScanner scan(narrow.c_str());
  const bool ok = scan.Double(&p.xmin) && scan.Comma() && scan.Double(&p.ymin) && scan.Comma() &&
                  scan.Double(&p.xmax) && scan.Comma() && scan.Double(&p.ymax) && scan.Comma() &&
                  scan.Int(&p.maxIterations) && scan.Comma() && scan.Double(&p.real0) &&
                  scan.Comma() && scan.Double(&p.imag0) && scan.Comma() &&
                  scan.Int(&p.integerAlgorithm) && scan.Comma() && scan.Int(&p.method) &&
                  scan.Comma() && scan.Int(&p.reliefAmount);
  if (!ok) return false;
  *out = p;
  return true;
}
