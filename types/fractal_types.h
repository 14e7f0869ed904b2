#pragma once
#include <memory>
#include <span>
#include <string>

#include "engine/fractal.h"
#include "engine/fractal_type_id.h"

// The two families, which differ in their parameters and their dialog.
enum class FractalFamily { kOrbit, kEscapeTime };

// The nine fractal types as one table: what a FractalTypeId creates.
struct FractalTypeInfo {
  int typeId;
  FractalFamily family;
  int nameStringId;         // 500 to 508, also the settings value name
  int descriptionStringId;  // 601 to 609
  // Construction values a, b, c of the orbit types; 0 for the escape-time types.
  double a;
  double b;
  double c;
  FractalPtr (*create)(WindowSurface& window, HostServices& host, const FractalTypeInfo& info);
  // Whether a stored parameter text is one that the type's LoadParameters applies.
  bool (*acceptsParameterText)(const std::wstring& text);
};

std::span<const FractalTypeInfo> AllFractalTypes();
// The entry of typeId; nullptr for an id outside 1 to 9.
const FractalTypeInfo* FindFractalType(int typeId);
// Any id outside 1 to 9 gives the Mandelbrot entry.
const FractalTypeInfo& FractalTypeFor(int typeId);
// By display name, any letter case; nullptr when no type has that name.
const FractalTypeInfo* FindFractalTypeByName(const std::wstring& name);
// Constructs the type with its construction values; parameters are neither
// loaded nor defaulted and no calculation is started.
FractalPtr CreateFractal(int typeId, WindowSurface& window, HostServices& host);
