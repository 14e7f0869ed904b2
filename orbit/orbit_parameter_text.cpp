#include "orbit/orbit_parameter_text.h"

#include <cstdint>
#include <cstdio>

#include "engine/number_text.h"

std::wstring FormatOrbitParameterText(const OrbitParameters& p) {
  // Nine fields of at most a few hundred characters each ("%lf" of 1e308).
  char buffer[4096];
  const int length = std::snprintf(buffer, sizeof buffer, "%lf,%lf,%lf,%lf,%lg,%lg,%lg,%u,%u",
                                   p.corners.xmin, p.corners.ymin, p.corners.xmax, p.corners.ymax,
                                   p.a, p.b, p.c, p.pointsPerColor, p.randomColor);
  if (length <= 0) return std::wstring();
  const std::size_t size = static_cast<std::size_t>(length) < sizeof buffer
                               ? static_cast<std::size_t>(length)
                               : sizeof buffer - 1;
  return std::wstring(buffer, buffer + size);
}

bool ParseOrbitParameterText(const std::wstring& text, OrbitParameters* parameters) {
  if (parameters == nullptr) return false;
  // The scan stops at the first NUL as the wide original would.
  const std::string narrow = NarrowAscii(std::wstring_view(text).substr(0, text.find(L'\0')));
  // Only finite numbers convert: a view or map built on "inf" or "nan" draws nothing.
  NumberScanner scan(narrow);
  OrbitParameters scanned{};
  PlaneRect& v = scanned.corners;
  double* const numbers[] = {&v.xmin,    &v.ymin,    &v.xmax,   &v.ymax,
                             &scanned.a, &scanned.b, &scanned.c};
  for (double* number : numbers) {
    if (!scan.Double(number) || !scan.Literal(',')) return false;
  }
  if (!scan.Unsigned(&scanned.pointsPerColor) || !scan.Literal(',') ||
      !scan.Unsigned(&scanned.randomColor)) {
    return false;
  }
  *parameters = scanned;
  return true;
}
