#pragma once
#include <string>

#include "engine/geometry.h"

// The one-line text in which an orbit type's view, parameters and colour
// options are stored in the settings and in picture files.
struct OrbitParameters {
  PlaneRect corners;
  double a, b, c;
  unsigned pointsPerColor, randomColor;
};

// "%lf,%lf,%lf,%lf,%lg,%lg,%lg,%u,%u" in the C locale.
std::wstring FormatOrbitParameterText(const OrbitParameters& parameters);

// Scans with "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%u,%u"; true only when all nine
// fields convert and the seven numbers are finite. *parameters is written
// only on success. Any text is safe: characters outside ASCII never match.
bool ParseOrbitParameterText(const std::wstring& text, OrbitParameters* parameters);
