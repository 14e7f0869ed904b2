#pragma once
#include <string>

#include "engine/geometry.h"

// The escape-time types' parameter text: one line of ten comma-separated
// fields, stored in the settings under the type's name and in picture files.
struct ComplexParameters {
  PlaneRect corners;
  int maxIterations = 0;
  double real0 = 0, imag0 = 0;
  int integerAlgorithm = 0, method = 0, reliefAmount = 0;
};

// "%lf,%lf,%lf,%lf,%d,%lg,%lg,%d,%d,%d" in the C locale.
std::wstring FormatComplexParameterText(const ComplexParameters& parameters);

// Reads the fields as "%lf,%lf,%lf,%lf,%d,%lf,%lf,%d,%d,%d" would. True only
// when all ten convert; *out is then written, otherwise left untouched.
// Anything after the tenth field is ignored, as by sscanf. Safe on any input.
bool ParseComplexParameterText(const std::wstring& text, ComplexParameters* out);
