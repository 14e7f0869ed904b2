#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Numbers typed into the dialogs or read from stored parameter texts. The
// rules are those of scanf's %lf and %d (leading white space is skipped, text
// after the number is left for the caller), narrowed so that every C library
// gives the same answer: only finite decimal numbers convert. "nan", "inf",
// hexadecimal floats, a double beyond the largest finite value and an integer
// outside int fail, and the value is then left untouched.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  bool Double(double* value);
  bool Int(int* value);
  // As %u: an optional sign and decimal digits, a minus wrapping modulo 2^32
  // as strtoul does ("-1" is 4294967295). A magnitude beyond 4294967295 fails,
  // where C libraries disagree (one cuts it to 32 bits, one saturates).
  bool Unsigned(unsigned* value);
  // Matches exactly one character (a literal in a scanf format).
  bool Literal(char c);

  std::size_t position() const { return position_; }

 private:
  void SkipSpace();
  // Sign and decimal digits; false, the position kept, when the magnitude exceeds limit.
  bool Integer(unsigned long long limit, bool* negative, unsigned long long* magnitude);
  std::string_view text_;
  std::size_t position_ = 0;
};

// ASCII copy of a wide text; any other character becomes one that no number
// accepts.
std::string NarrowAscii(std::wstring_view text);

// The first number of a whole text, as one swscanf("%lf") or ("%d") reads it.
bool ScanDouble(std::wstring_view text, double* value);
bool ScanInt(std::wstring_view text, int* value);
