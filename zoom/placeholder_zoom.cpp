// TEMPORARY: replaced by the zoom module.
#include "engine/fractal.h"

void Fractal::ZoomPrevious() {}
void Fractal::ZoomByFactor(double) {}
void Fractal::ZoomToRect(double, double, double, double, bool) {}
void Fractal::AnimateZoom(const PixelRect&, bool, bool) {}
void Fractal::DrawSelectionRect(PixelPoint, PixelPoint, bool) {}
