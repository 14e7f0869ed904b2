#include "orbit/orbit_parameter_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

std::wstring FormatOrbitParameterText(const OrbitParameters& p) {
  // Nine fields of at most a few hundred characters each ("%lf" of 1e308).
  char buffer[4096];
  const int length =
      std::snprintf(buffer, sizeof buffer, "%lf,%lf,%lf,%lf,%lg,%lg,%lg,%u,%u", p.xmin, p.ymin,
                    p.xmax, p.ymax, p.a, p.b, p.c, p.pointsPerColor, p.randomColor);
  if (length <= 0) return std::wstring();
  const std::size_t size = static_cast<std::size_t>(length) < sizeof buffer
                               ? static_cast<std::size_t>(length)
                               : sizeof buffer - 1;
  return std::wstring(buffer, buffer + size);
}

bool ParseOrbitParameterText(const std::wstring& text, OrbitParameters* parameters) {
  if (parameters == nullptr) return false;
  // Narrow to ASCII; anything else becomes a byte no field accepts. The scan
  // stops at the first NUL as the wide original would.
  std::string narrow;
  narrow.reserve(text.size());
  for (const wchar_t ch : text) {
    if (ch == L'\0') break;
    const auto unit = static_cast<std::uint32_t>(ch);
    narrow.push_back(unit < 0x80u ? static_cast<char>(unit) : '\x7f');
  }
  OrbitParameters scanned{};
  const int fields =
      std::sscanf(narrow.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%u,%u", &scanned.xmin, &scanned.ymin,
                  &scanned.xmax, &scanned.ymax, &scanned.a, &scanned.b, &scanned.c,
                  &scanned.pointsPerColor, &scanned.randomColor);
  if (fields != 9) return false;
  // "inf" and "nan" scan as numbers; a view or map built on them draws nothing.
  const double numbers[] = {scanned.xmin, scanned.ymin, scanned.xmax, scanned.ymax,
                            scanned.a,    scanned.b,    scanned.c};
  for (const double value : numbers) {
    if (!std::isfinite(value)) return false;
  }
  *parameters = scanned;
  return true;
}
