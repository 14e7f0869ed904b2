/*
 * Draws seven plane maps, moving one point along each time Step runs. A constant table entry gives
 * each type its number, name, default parameters and default view, and OrbitMapFractal keeps a
 * reference to that entry for later resets. Parameters enter through the constructor or
 * StoreParameters, and types with rules or derived values apply the same ones on both paths. Step
 * then reads those members and the current point and writes the next point back.
 */
#include "orbit/orbit_maps.h"

#include <cmath>

#include "resources/strings.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The last two fields go together: with true the view is centred by pixels and the corners stay
// empty, because DefaultCorners does not read them. These entries must outlive every fractal,
// which holds a reference and no copy.
constexpr OrbitTypeDefaults kHopalong{kHopalongId, IDS_TYPE_HOPALONG, 10, 20, 30, true, {}};
constexpr OrbitTypeDefaults kQuadruptwo{kQuadruptwoId, IDS_TYPE_QUADRUPTWO, 40, 10, 30, true, {}};
constexpr OrbitTypeDefaults kThreeply{kThreeplyId, IDS_TYPE_THREEPLY, 10, 20, 30, true, {}};
constexpr OrbitTypeDefaults kChip{kChipId, IDS_TYPE_CHIP, 10, 20, 30, true, {}};
constexpr OrbitTypeDefaults kMartin{kMartinId, IDS_TYPE_MARTIN, kPi, 0, 0, true, {}};
constexpr OrbitTypeDefaults kHenon{kHenonId, IDS_TYPE_HENON, 1.4, 0.3, 0, false, {-2, -2, 2, 2}};
// Here a and b are the starting point (-0.1, 0), not coefficients; Step reads none of a, b and c.
constexpr OrbitTypeDefaults kGingerbreadman{
    kGingerbreadmanId, IDS_TYPE_GINGERBREADMAN, -0.1, 0, 0, false, PlaneRect{-4.5, -4.5, 8.5, 8.5}};

// 0 for 0 and for NaN.
double Sign(double value) {
  // NaN fails both comparisons and falls through to 0.
  if (value > 0) return 1.0;
  if (value < 0) return -1.0;
  return 0.0;
}

}  // namespace

OrbitMapFractal::OrbitMapFractal(WindowSurface& window, HostServices& host, double initialA,
                                 double initialB, double initialC,
                                 const OrbitTypeDefaults& defaults)
    : OrbitFractal(window, host, initialA, initialB, initialC), defaults_(defaults) {
  typeId = defaults.typeId;
  fileTypeId = defaults.typeId;
  wchar_t name[kTypeNameCapacity] = {};
  // The smaller of the two capacities bounds the load, so the name fits both this buffer and the
  // type's own limit.
  const int capacity = typeNameCapacity < kTypeNameCapacity ? typeNameCapacity : kTypeNameCapacity;
  LoadStringInto(defaults.nameStringId, name, capacity);
  typeName = name;
}

// Starts from the current parameters so that the colour options go back unchanged; the view is
// left alone.
void OrbitMapFractal::ApplyDefaultParameters() {
  OrbitParameters parameters = Parameters();
  parameters.a = defaults_.a;
  parameters.b = defaults_.b;
  parameters.c = defaults_.c;
  ApplyAllButView(parameters);
}

// Every type has a default view, so the result is always true. The centred view is worked out from
// the current view at the time of the call.
bool OrbitMapFractal::DefaultCorners(PlaneRect* corners) const {
  *corners = defaults_.centredPixelView ? view.OriginCorners() : defaults_.corners;
  return true;
}

// Every step forms the new x into nextX from the old point, then stores the
// new y and copies nextX into x.

HopalongFractal::HopalongFractal(WindowSurface& window, HostServices& host, double initialA,
                                 double initialB, double initialC)
    : OrbitMapFractal(window, host, initialA, initialB, initialC, kHopalong) {}

// With a=10, b=20, c=30 the point (10, 10) goes to x = 10 - sqrt(170), about -3.04, and y = 0. At
// x = 0 Sign drops the root and the new x is simply y.
void HopalongFractal::Step() {
  nextX = y - std::sqrt(std::fabs(b * x - c)) * Sign(x);
  y = a - x;
  x = nextX;
}

QuadruptwoFractal::QuadruptwoFractal(WindowSurface& window, HostServices& host, double initialA,
                                     double initialB, double initialC)
    : OrbitMapFractal(window, host, initialA, initialB, initialC, kQuadruptwo) {}

// The arctangent of a square lies between 0 and pi/2 and the sine within 1, so x lands within pi/2
// of the old y.
void QuadruptwoFractal::Step() {
  const double l1 = std::log(std::fabs(b * x - c));
  const double l2 = std::log(std::fabs(c * x - b));
  nextX = y - (std::atan(l2 * l2) * std::sin(l1)) * Sign(x);
  y = a - x;
  x = nextX;
}

ThreeplyFractal::ThreeplyFractal(WindowSurface& window, HostServices& host, double initialA,
                                 double initialB, double initialC)
    : OrbitMapFractal(window, host, initialA, initialB, initialC, kThreeply) {
  // A virtual call made while the base constructors run cannot reach this class's StoreParameters,
  // so the derived values are set here.
  UpdateDerived();
}

// Both values depend on the parameters alone, so they are worked out once per change instead of in
// every Step.
void ThreeplyFractal::UpdateDerived() {
  cosB = std::cos(b);
  sinABC = std::sin((c + a) + b);
}

void ThreeplyFractal::StoreParameters(double newA, double newB, double newC) {
  OrbitFractal::StoreParameters(newA, newB, newC);
  // Must follow the base call, since UpdateDerived reads the members and not the arguments.
  UpdateDerived();
}

void ThreeplyFractal::Step() {
  nextX = y - std::fabs((cosB * std::sin(x) + c) - sinABC * x) * Sign(x);
  y = a - x;
  x = nextX;
}

ChipFractal::ChipFractal(WindowSurface& window, HostServices& host, double initialA,
                         double initialB, double initialC)
    : OrbitMapFractal(window, host, initialA, initialB, initialC, kChip) {}

// Differs from Quadruptwo's step in one factor: the cosine of l1 squared in place of the sine of
// l1.
void ChipFractal::Step() {
  const double l1 = std::log(std::fabs(b * x - c));
  const double l2 = std::log(std::fabs(c * x - b));
  nextX = y - (std::atan(l2 * l2) * std::cos(l1 * l1)) * Sign(x);
  y = a - x;
  x = nextX;
}

MartinFractal::MartinFractal(WindowSurface& window, HostServices& host, double initialA, double,
                             double)
    : OrbitMapFractal(window, host, initialA, 0, 0, kMartin) {}

// Drops b and c as the constructor does: storing (3, 5, 6) leaves 3, 0, 0.
void MartinFractal::StoreParameters(double newA, double, double) {
  OrbitFractal::StoreParameters(newA, 0, 0);
}

void MartinFractal::Step() {
  nextX = y - std::sin(x);
  y = a - x;
  x = nextX;
}

HenonFractal::HenonFractal(WindowSurface& window, HostServices& host, double initialA,
                           double initialB, double)
    : OrbitMapFractal(window, host, initialA, initialB, 0, kHenon) {}

void HenonFractal::StoreParameters(double newA, double newB, double) {
  OrbitFractal::StoreParameters(newA, newB, 0);
}

// With a=1.4 and b=0.3 the origin goes to (1, 0), then to (-0.4, 0.3).
void HenonFractal::Step() {
  nextX = (y + 1) - (a * x) * x;
  y = b * x;
  x = nextX;
}

GingerbreadmanFractal::GingerbreadmanFractal(WindowSurface& window, HostServices& host,
                                             double initialA, double initialB, double initialC)
    : OrbitMapFractal(window, host, initialA, initialB, initialC, kGingerbreadman) {
  // The start is set here as well as in StoreParameters, because PrepareCalculation does not reset
  // the point for this type.
  x = initialA;
  y = initialB;
}

// Storing parameters also moves the orbit to its new start, even when the values are unchanged.
void GingerbreadmanFractal::StoreParameters(double newA, double newB, double newC) {
  OrbitFractal::StoreParameters(newA, newB, newC);
  x = newA;
  y = newB;
}

void GingerbreadmanFractal::PrepareCalculation() { ResetColors(); }

// From (-0.1, 0) the point goes to (1.1, -0.1), then to (2.2, 1.1).
void GingerbreadmanFractal::Step() {
  nextX = (1 - y) + std::fabs(x);
  y = x;
  x = nextX;
}
