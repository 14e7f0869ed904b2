/*
 * Defines the Julia type by passing one constant description to the shared quadratic base.
 */
#include "complex/julia_fractal.h"

#include "engine/fractal_type_id.h"
#include "resources/string_ids.h"

namespace {
// Static storage keeps references to it valid after construction.
constexpr QuadraticType kJulia{kJuliaId, IDS_TYPE_JULIA, true, -0.7, 0.3, {-2.0, -2.6, 2.2, 2.6}};
}  // namespace

JuliaFractal::JuliaFractal(WindowSurface& window, HostServices& host)
    : QuadraticFractal(window, host, kJulia) {}
