/*
 * Keeps one fixed table in which each fractal type has its number, family, string ids, three
 * constants, factory function and check for stored parameter text. The lookups search it by number
 * or by name, and CreateFractal hands the chosen row to that row's own factory, which is how orbit
 * fractals receive their constants. A number not in the table leads to Mandelbrot in
 * FractalTypeFor and CreateFractal, but to null in FindFractalType.
 */
#include "types/fractal_types.h"

#include <cmath>
#include <cwctype>

#include "complex/complex_parameter_text.h"
#include "complex/julia_fractal.h"
#include "complex/mandelbrot_fractal.h"
#include "orbit/orbit_maps.h"
#include "orbit/orbit_parameter_text.h"
#include "resources/strings.h"

namespace {

// A stored text longer than 126 characters does not fit the 255 bytes that
// LoadParameters reads, so it is never applied.
constexpr std::size_t kLongestParameterText = 126;

// Finite corners can still span more than a double holds (-1e308 to 1e308):
// such a view has no size per pixel and draws nothing.
bool SpansAreFinite(const PlaneRect& corners) {
  // The differences are tested, not the corners: 1e308 - (-1e308) overflows to infinity. An
  // infinite or NaN corner fails as well, but a zero or negative span passes.
  return std::isfinite(corners.xmax - corners.xmin) && std::isfinite(corners.ymax - corners.ymin);
}

// With its terminator, a text of 126 characters takes 254 bytes and one of 127 takes 256. The
// order of the tests matters: the corners are looked at only after parsing has succeeded.
bool AcceptsComplexText(const std::wstring& text) {
  ComplexParameters p;
  return text.size() <= kLongestParameterText && ParseComplexParameterText(text, &p) &&
         SpansAreFinite(p.corners);
}

bool AcceptsOrbitText(const std::wstring& text) {
  OrbitParameters p;
  return text.size() <= kLongestParameterText && ParseOrbitParameterText(text, &p) &&
         SpansAreFinite(p.corners);
}

// The row is ignored here; the parameter is there so that both factory templates fit the same
// function pointer in the table.
template <typename T>
FractalPtr MakeComplex(WindowSurface& window, HostServices& host, const FractalTypeInfo&) {
  return MakeFractal<T>(window, host);
}

template <typename T>
FractalPtr MakeOrbit(WindowSurface& window, HostServices& host, const FractalTypeInfo& info) {
  return MakeFractal<T>(window, host, info.a, info.b, info.c);
}

constexpr double kPi = 3.141592653589793;

// Mandelbrot must stay at index kMandelbrotId - 1, because FractalTypeFor falls back to that
// position without a search. The other rows are found by their typeId. The zeros in the
// escape-time rows reach no fractal, as MakeComplex does not pass them on.
constexpr FractalTypeInfo kTypes[] = {
    {kHopalongId, FractalFamily::kOrbit, IDS_TYPE_HOPALONG, IDS_DESC_HOPALONG, 10.0, 20.0, 30.0,
     MakeOrbit<HopalongFractal>, AcceptsOrbitText},
    {kQuadruptwoId, FractalFamily::kOrbit, IDS_TYPE_QUADRUPTWO, IDS_DESC_QUADRUPTWO, 40.0, 10.0,
     30.0, MakeOrbit<QuadruptwoFractal>, AcceptsOrbitText},
    {kThreeplyId, FractalFamily::kOrbit, IDS_TYPE_THREEPLY, IDS_DESC_THREEPLY, 10.0, 20.0, 30.0,
     MakeOrbit<ThreeplyFractal>, AcceptsOrbitText},
    {kChipId, FractalFamily::kOrbit, IDS_TYPE_CHIP, IDS_DESC_CHIP, 10.0, 20.0, 30.0,
     MakeOrbit<ChipFractal>, AcceptsOrbitText},
    {kMandelbrotId, FractalFamily::kEscapeTime, IDS_TYPE_MANDELBROT, IDS_DESC_MANDELBROT, 0, 0, 0,
     MakeComplex<MandelbrotFractal>, AcceptsComplexText},
    {kJuliaId, FractalFamily::kEscapeTime, IDS_TYPE_JULIA, IDS_DESC_JULIA, 0, 0, 0,
     MakeComplex<JuliaFractal>, AcceptsComplexText},
    {kMartinId, FractalFamily::kOrbit, IDS_TYPE_MARTIN, IDS_DESC_MARTIN, kPi, 0, 0,
     MakeOrbit<MartinFractal>, AcceptsOrbitText},
    {kHenonId, FractalFamily::kOrbit, IDS_TYPE_HENON, IDS_DESC_HENON, 1.4, 0.3, 0,
     MakeOrbit<HenonFractal>, AcceptsOrbitText},
    {kGingerbreadmanId, FractalFamily::kOrbit, IDS_TYPE_GINGERBREADMAN, IDS_DESC_GINGERBREADMAN,
     -0.1, 0, 0, MakeOrbit<GingerbreadmanFractal>, AcceptsOrbitText},
};

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
      return false;
    }
  }
  // Both texts must end together: "Chip" against "Chips" leaves the loop at 4 with an "s"
  // remaining, so they differ.
  return i == a.size() && b[i] == L'\0';
}

}  // namespace

std::span<const FractalTypeInfo> AllFractalTypes() { return kTypes; }

// The pointer leads into the static table, so it stays valid and must not be freed.
const FractalTypeInfo* FindFractalType(int typeId) {
  for (const FractalTypeInfo& info : kTypes) {
    if (info.typeId == typeId) return &info;
  }
  return nullptr;
}

const FractalTypeInfo& FractalTypeFor(int typeId) {
  const FractalTypeInfo* info = FindFractalType(typeId);
  return info != nullptr ? *info : kTypes[kMandelbrotId - 1];
}

const FractalTypeInfo* FindFractalTypeByName(const std::wstring& name) {
  for (const FractalTypeInfo& info : kTypes) {
    // A type whose name cannot be loaded is passed over, so it cannot be found by name.
    const wchar_t* typeName = LoadStringText(info.nameStringId);
    if (typeName != nullptr && EqualsIgnoringCase(name, typeName)) return &info;
  }
  return nullptr;
}

// Callers that must tell an unknown number from Mandelbrot have to ask FindFractalType first.
FractalPtr CreateFractal(int typeId, WindowSurface& window, HostServices& host) {
  const FractalTypeInfo& info = FractalTypeFor(typeId);
  return info.create(window, host, info);
}
