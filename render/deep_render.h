#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>

#include "complex/deep_view.h"
#include "engine/fractal.h"
#include "render/picture_quality.h"
#include "render/render_options.h"

// What a deep render needs from the command line, checked once.
struct DeepSetup {
  DeepView view;
  long bits = 0;
  int method = 1;  // relief
  int columns = 0;
  ViewEngine engine = ViewEngine::kAuto;
  // A zoom sequence's last view, its iterations as --iterations-to gives them.
  std::optional<DeepView> target;
};

// The setup of frame (1 to frames) of a deep zoom sequence, or setup itself
// for a single picture.
DeepSetup DeepFrameSetup(const DeepSetup& setup, std::uint32_t frame, std::uint32_t frames);

// A deep view's setup from the options: status 0, or 2 after a message (a
// type other than Mandelbrot and Julia, a constant the type has not, a width
// of zero or below, a precision beyond the program's, a build without the
// deep engine).
// viewText, when not empty, is the view of a PNG given to --from.
int ReadDeepSetup(const RenderOptions& options, int typeId, const std::string& viewText,
                  DeepSetup* setup, std::FILE* err);

// The whole view as the PNG's view chunk holds it, whichever engine draws it.
std::string DeepViewText(const DeepSetup& setup);

// Whether double precision draws the view on a columns x rows picture: as
// --engine forces it, or where the pixel step is at least kDoubleStepUlps
// units in the last place of the values it is added to (DeepStepInUlps, and
// for Julia along the centre's orbit, DeepOrbitStepInUlps).
bool DrawsInDouble(const DeepSetup& setup, int columns, int rows);
// --engine double on a view beyond double's range: 2 after a message, else 0.
int CheckForcedDouble(const DeepSetup& setup, int columns, int rows, std::FILE* err);

// Warnings on standard error: a deep view written to a bitmap, whose trailer
// keeps only six decimals; a fixed-point view whose pixels are finer than
// its grid.
void WarnDeepBitmap(const std::wstring& output, std::FILE* err);
// True when it warned.
bool WarnFixedPointBlocks(const Fractal& fractal, std::FILE* err);

// The fractal of a deep view with the palette and the order, ready to start:
// the double type on the view's corners where DrawsInDouble, else the deep engine.
FractalPtr CreateDeepFractal(const DeepSetup& setup, WindowSurface& surface, HostServices& host,
                             const Palette& palette);
// Each pixel's continuous escape count on a deep view: the deep engine's
// count and z at the escape, then on in double to the smooth bailout. Empty
// for another fractal.
SmoothCounts DeepSmoothCounts(const Fractal& fractal);
// Before saving: the view as the parameter text can hold it, the same text
// from either engine.
void PrepareDeepSave(Fractal& fractal, const DeepSetup& setup);
