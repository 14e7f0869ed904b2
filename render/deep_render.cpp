/*
 * Turns the command line's options, or the view text of a PNG, into a DeepSetup and builds the
 * fractal that draws it. ReadDeepSetup comes first, since it fixes the precision in bits that the
 * later steps use; DeepFrameSetup then derives one frame's setup when there is a zoom target.
 * DrawsInDouble chooses between the double type and the deep engine, and CreateDeepFractal follows
 * that choice. Centre, width and constant stay decimal text in the view, and doubles are derived
 * from them where needed.
 */
#include "render/deep_render.h"

#include <algorithm>
#include <string>
#include <vector>

#include "complex/escape_time.h"
#include "engine/file_io.h"

#include "complex/complex_fractal.h"
#include "complex/deep_fractal.h"
#include "engine/fractal_type_id.h"
#include "render/zoom_sequence.h"
#include "types/fractal_types.h"

namespace {

// Returns the status for a refused option, so a caller can report and leave in one statement.
int Refuse(std::FILE* err, const std::string& message) {
  std::fprintf(err, "vortaxa-render: %s\n", message.c_str());
  return 2;
}

// The smallest pixel step, in units in the last place, at which double
// precision draws a deep view (measured: docs/architecture.md).
constexpr double kDoubleStepUlps = 256;

// The type's own constant as its defaults give it.
constexpr const char* kJuliaDefaultRe = "-0.7";
constexpr const char* kJuliaDefaultIm = "0.3";

// The index is the method number, used both to write and to read the view text, so the order must
// match the numbers the fractals take.
constexpr const char* kMethodNames[] = {"simple", "relief", "tesseral"};

// "key=value" fields, ';' between them, in this order.
constexpr const char* kViewKeys[] = {"center", "width", "iterations", "method", "param"};

// Gives at least one part: empty text yields one empty string, and "a;;b" yields three parts with
// an empty one in the middle.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The values of the view text's fields, in kViewKeys' order; false when
// a key is missing, out of order or unknown.
bool ViewFields(const std::string& text, std::vector<std::string>* values) {
  const std::vector<std::string> fields = Split(text, ';');
  // The count must match before the loop, which uses the same index for the fields and the keys.
  if (fields.size() != std::size(kViewKeys)) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The '=' is part of the comparison, so a longer key that merely begins with the right word
    // fails.
    const std::string key = std::string(kViewKeys[i]) + "=";
    if (fields[i].compare(0, key.size(), key) != 0) return false;
    values->push_back(fields[i].substr(key.size()));
  }
  return true;
}

bool ParseIterations(const std::string& text, int* iterations) {
  // Ten digits are enough for the largest int and keep the sum below far within long long. Signs
  // and spaces fail in the loop.
  if (text.empty() || text.size() > 10) return false;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // The upper bound makes the cast exact: 2147483647 passes, 2147483648 and 0 do not.
  if (value < 1 || value > 2147483647LL) return false;
  *iterations = static_cast<int>(value);
  return true;
}

// Fills the setup as it goes, so after false the view may be partly changed and the caller must
// drop it. ViewFields runs first because the later conditions index its five values. The text
// "center=-0.5,0;width=3;iterations=100;method=relief;param=0,0" gives 100 iterations and method
// 1.
bool ParseViewText(const std::string& text, DeepSetup* setup) {
  std::vector<std::string> values;
  DeepView& v = setup->view;
  if (!ViewFields(text, &values) || !SplitDecimalPair(values[0], &v.centerRe, &v.centerIm) ||
      !IsDecimalText(values[1]) || !ParseIterations(values[2], &v.iterations) ||
      !SplitDecimalPair(values[4], &v.paramRe, &v.paramIm)) {
    return false;
  }
  v.width = values[1];
  for (int m = 0; m < static_cast<int>(std::size(kMethodNames)); ++m) {
    if (values[3] == kMethodNames[m]) {
      setup->method = m;
      return true;
    }
  }
  return false;
}

// The view from the options, with the type's own constant when none is given.
int ViewFromOptions(const RenderOptions& options, DeepSetup* setup, std::FILE* err) {
  DeepView& v = setup->view;
  if (v.julia && options.z0) return Refuse(err, "--z0 is Mandelbrot's; Julia takes --c");
  if (!v.julia && options.juliaC) return Refuse(err, "--c is Julia's; Mandelbrot takes --z0");
  // Without a view text, both options.center and options.viewWidth must be set by the time this
  // runs, as they are dereferenced here.
  SplitDecimalPair(*options.center, &v.centerRe, &v.centerIm);
  v.width = *options.viewWidth;
  if (v.julia) {
    v.paramRe = kJuliaDefaultRe;
    v.paramIm = kJuliaDefaultIm;
  }
  // Binds to whichever option belongs to the type. When it is empty, Julia keeps the default set
  // above and Mandelbrot keeps what the view already holds.
  if (const auto& param = v.julia ? options.juliaC : options.z0) {
    SplitDecimalPair(*param, &v.paramRe, &v.paramIm);
  }
  if (options.iterations) v.iterations = *options.iterations;
  if (options.method) setup->method = *options.method;
  // One option turns off both shortcuts of the deep engine, the bilinear one and the series.
  v.bilinear = !options.noBilinear;
  v.series = !options.noBilinear;
  return 0;
}

// The double type on the view's own corners, with the parameters the deep
// engine would have.
FractalPtr CreateDoubleFractal(const DeepSetup& setup, WindowSurface& surface, HostServices& host,
                               const Palette& palette) {
  const DeepView& v = setup.view;
  FractalPtr fractal = CreateFractal(v.julia ? kJuliaId : kMandelbrotId, surface, host);
  // An empty palette means none was given, and the fractal keeps its own colours.
  if (palette.colorCount > 0) fractal->palette.SetColors(palette.colors.get(), palette.colorCount);
  // The cast relies on both types named above being ComplexFractals.
  auto& complex = static_cast<ComplexFractal&>(*fractal);
  const DeepFractal::PlaneDoubles plane = DeepPlaneDoubles(v, setup.bits);
  // Starts from the type's current parameters so that those not set below keep their values.
  ComplexParameters p = complex.Parameters();
  p.corners = DeepViewCorners(v, surface.Width(), surface.Height(), setup.bits);
  p.maxIterations = v.iterations;
  p.real0 = plane.paramRe;
  p.imag0 = plane.paramIm;
  p.integerAlgorithm = 0;
  p.method = setup.method;
  complex.ApplyParameters(p);
  return fractal;
}

}  // namespace

// Returns 1 for a view text that does not read and 2 for a refused option. The type is checked
// before the view is read, and the precision comes after it because it depends on the view's
// width.
int ReadDeepSetup(const RenderOptions& options, int typeId, const std::string& viewText,
                  DeepSetup* setup, std::FILE* err) {
  if (typeId != kMandelbrotId && typeId != kJuliaId) {
    return Refuse(err, "a deep view (--center, --width) is for Mandelbrot and Julia only");
  }
  DeepView& v = setup->view;
  v.julia = typeId == kJuliaId;
  setup->engine = options.engine.value_or(ViewEngine::kAuto);
  if (!viewText.empty()) {
    // A text chunk of ours that does not read is a damaged file, as for the other two.
    if (!ParseViewText(viewText, setup)) {
      std::fprintf(err, "vortaxa-render: cannot read %s: a damaged PNG file (its view)\n",
                   ToUtf8(options.fromPath).c_str());
      return 1;
    }
  } else if (const int status = ViewFromOptions(options, setup, err); status != 0) {
    return status;
  }
  std::string fault;
  setup->columns = options.width;
  // A result of 0 bits means the view cannot be drawn, and fault then holds the reason for the
  // message.
  setup->bits = DeepPrecisionBits(v, options.width, &fault);
  if (setup->bits == 0) return Refuse(err, "--width '" + v.width + "': " + fault);
  if (options.zoomToCenter) {
    // Copying the first view carries over its type, constant and switches; the iterations stay
    // equal too unless an end value is given.
    DeepView target = v;
    SplitDecimalPair(*options.zoomToCenter, &target.centerRe, &target.centerIm);
    target.width = *options.zoomToWidth;
    if (options.iterationsTo) target.iterations = *options.iterationsTo;
    const long bits = DeepPrecisionBits(target, options.width, &fault);
    if (bits == 0) return Refuse(err, "--zoom-to-width '" + target.width + "': " + fault);
    // One precision serves both ends of the zoom: if the first view needs 64 bits and the last
    // 200, the setup holds 200.
    setup->bits = std::max(setup->bits, bits);
    setup->target = target;
  }
  return 0;
}

// The result still carries the target, so call this with the sequence's own setup each time and
// not with an earlier frame's.
DeepSetup DeepFrameSetup(const DeepSetup& setup, std::uint32_t frame, std::uint32_t frames) {
  if (!setup.target) return setup;
  DeepSetup out = setup;
  // The frame's view is worked out at the full precision of the sequence, before the bits are
  // lowered below.
  out.view = DeepFrameView(setup.view, *setup.target, frame, frames, setup.bits);
  out.view.iterations =
      SequenceFrameIterations(setup.view.iterations, setup.target->iterations, frame, frames);
  // The fault text is not used here. With 200 bits in the setup, a frame that needs 90 gets 90,
  // one that needs 210 gets 200, and a result of 0 is raised to 1.
  std::string fault;
  // Never more than the deepest view needs; each frame's own is enough for it.
  out.bits = std::min(setup.bits, std::max(1L, DeepPrecisionBits(out.view, setup.columns, &fault)));
  return out;
}

// The fields must keep the order of kViewKeys, because ParseViewText reads them by position. The
// method must be 0 to 2. Precision and engine are not stored; ReadDeepSetup sets them again on
// reading.
std::string DeepViewText(const DeepSetup& s) {
  const DeepView& v = s.view;
  return std::string("center=") + v.centerRe + "," + v.centerIm + ";width=" + v.width +
         ";iterations=" + std::to_string(v.iterations) + ";method=" + kMethodNames[s.method] +
         ";param=" + v.paramRe + "," + v.paramIm;
}

bool DrawsInDouble(const DeepSetup& setup, int columns, int rows) {
  // A forced engine decides alone, without measuring the view.
  if (setup.engine != ViewEngine::kAuto) return setup.engine == ViewEngine::kDouble;
  // The orbit's figure only where the points' and the first iteration's let double draw.
  return DeepStepInUlps(setup.view, columns, rows, setup.bits) >= kDoubleStepUlps &&
         DeepOrbitStepInUlps(setup.view, columns, rows, setup.bits) >= kDoubleStepUlps;
}

int CheckForcedDouble(const DeepSetup& setup, int columns, int rows, std::FILE* err) {
  if (setup.engine != ViewEngine::kDouble) return 0;
  // Both ends of a zoom are checked; for a single picture the second pointer is null and is
  // skipped.
  for (const DeepView* view : {&setup.view, setup.target ? &*setup.target : nullptr}) {
    // Written as a negated comparison so that NaN is refused along with 0.
    if (view != nullptr && !(DeepStepInUlps(*view, columns, rows, setup.bits) > 0)) {
      return Refuse(err, "--engine double: the view (width " + view->width +
                             ") is beyond the range of double precision");
    }
  }
  return 0;
}

void WarnDeepBitmap(const std::wstring& output, std::FILE* err) {
  std::fprintf(err,
               "vortaxa-render: warning: a bitmap's trailer holds six decimals of the view: "
               "--from '%s' will not bring this depth back (a PNG does)\n",
               ToUtf8(output).c_str());
}

bool WarnFixedPointBlocks(const Fractal& fractal, std::FILE* err) {
  const auto* complex = dynamic_cast<const ComplexFractal*>(&fractal);
  // Orbit types fail the cast, and a complex type that does not use the fixed-point algorithm has
  // no grid to compare with.
  if (complex == nullptr || !complex->integerAlgorithm) return false;
  const double step = std::min(fractal.view.dx, fractal.view.dy);
  if (!(step < 1.0 / kQ28One)) return false;
  std::fprintf(err,
               "vortaxa-render: warning: the pixels (%.3g apart) are finer than the fixed-point "
               "grid (%.3g): the picture shows blocks; --center and --width render this view "
               "deep\n",
               step, 1.0 / kQ28One);
  return true;
}

// Decides by the surface's size, so the same setup may get a different engine on a larger picture,
// where the pixel step is smaller.
FractalPtr CreateDeepFractal(const DeepSetup& setup, WindowSurface& surface, HostServices& host,
                             const Palette& palette) {
  if (DrawsInDouble(setup, surface.Width(), surface.Height())) {
    return CreateDoubleFractal(setup, surface, host, palette);
  }
  auto fractal = MakeFractal<DeepFractal>(surface, host, setup.view, setup.bits);
  if (palette.colorCount > 0) fractal->palette.SetColors(palette.colors.get(), palette.colorCount);
  fractal->method = setup.method;
  // Hands ownership from the typed pointer, needed above to set the method, to the general one;
  // release empties the first so the object has a single owner.
  return FractalPtr(fractal.release());
}

// The returned function holds a plain pointer to the fractal, which must outlive it; the plane,
// size and limit are copied.
SmoothCounts DeepSmoothCounts(const Fractal& fractal) {
  const auto* deep = dynamic_cast<const DeepFractal*>(&fractal);
  if (deep == nullptr) return {};
  const DeepFractal::PlaneDoubles plane = deep->Doubles();
  const bool julia = deep->deepView().julia;
  const int columns = deep->width;
  const int rows = deep->height;
  const int limit = deep->maxIterations;
  return [=](int column, int row) {
    DeepEscape escape;
    const int n = deep->CountPixel(column, row, &escape);
    // -1 marks a pixel that did not escape.
    if (!escape.escaped) return -1.0;
    // Past the escape c hardly moves z, so the point in double is enough.
    const double x = plane.centerRe + (2.0 * column - columns) * plane.halfWidth / columns;
    // Rows run downwards while the imaginary axis runs up, hence the reversed row. Dividing by
    // columns here too keeps the pixels square. With 600 rows, row 298 gives 2 * 300 - 600 = 0 and
    // lies on the centre.
    const double y = plane.centerIm + (2.0 * (rows - 2 - row) - rows) * plane.halfWidth / columns;
    // Julia goes on with its fixed constant, Mandelbrot with the pixel's own point.
    return julia ? ContinueEscapeCount(n, escape.re, escape.im, plane.paramRe, plane.paramIm, limit)
                 : ContinueEscapeCount(n, escape.re, escape.im, x, y, limit);
  };
}

// A fractal that is not a ComplexFractal is left as it is.
void PrepareDeepSave(Fractal& fractal, const DeepSetup& setup) {
  if (auto* complex = dynamic_cast<ComplexFractal*>(&fractal)) {
    ShowDeepPlaneView(*complex, setup.view, setup.bits);
  }
}
