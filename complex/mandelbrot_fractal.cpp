/*
 * Only supplies constants; the base class keeps a reference to kMandelbrot, which therefore needs
 * its static storage duration.
 */
#include "complex/mandelbrot_fractal.h"

#include "engine/fractal_type_id.h"
#include "resources/string_ids.h"

namespace {
constexpr QuadraticType kMandelbrot{
    kMandelbrotId, IDS_TYPE_MANDELBROT, false, 0.0, 0.0, PlaneRect{-2.1, -1.69, 1.0, 1.72}};
}  // namespace

MandelbrotFractal::MandelbrotFractal(WindowSurface& window, HostServices& host)
    : QuadraticFractal(window, host, kMandelbrot) {}
