#include "render/deep_render.h"

#include <string>

#include "complex/complex_fractal.h"
#include "engine/fractal_type_id.h"
#ifdef VORTAXA_DEEP_ENGINE
#include "complex/deep_fractal.h"
#endif

namespace {

int Refuse(std::FILE* err, const std::string& message) {
  std::fprintf(err, "vortaxa-render: %s\n", message.c_str());
  return 2;
}

// The type's own constant as its defaults give it.
constexpr const char* kJuliaDefaultRe = "-0.7";
constexpr const char* kJuliaDefaultIm = "0.3";

}  // namespace

int ReadDeepSetup(const RenderOptions& options, int typeId, DeepSetup* setup, std::FILE* err) {
  if (typeId != kMandelbrotId && typeId != kJuliaId) {
    return Refuse(err, "a deep view (--center, --width) is for Mandelbrot and Julia only");
  }
  DeepView& v = setup->view;
  v.julia = typeId == kJuliaId;
  if (v.julia && options.z0) return Refuse(err, "--z0 is Mandelbrot's; Julia takes --c");
  if (!v.julia && options.juliaC) return Refuse(err, "--c is Julia's; Mandelbrot takes --z0");
  SplitDecimalPair(*options.center, &v.centerRe, &v.centerIm);
  v.width = *options.viewWidth;
  if (v.julia) {
    v.paramRe = kJuliaDefaultRe;
    v.paramIm = kJuliaDefaultIm;
  }
  if (const auto& param = v.julia ? options.juliaC : options.z0) {
    SplitDecimalPair(*param, &v.paramRe, &v.paramIm);
  }
  if (options.iterations) v.iterations = *options.iterations;
  if (options.method) setup->method = *options.method;
#ifdef VORTAXA_DEEP_ENGINE
  std::string fault;
  setup->bits = DeepPrecisionBits(v, options.width, &fault);
  if (setup->bits == 0) return Refuse(err, "--width '" + v.width + "': " + fault);
  return 0;
#else
  return Refuse(err, "this build has no deep engine (--center, --width)");
#endif
}

FractalPtr CreateDeepFractal(const DeepSetup& setup, WindowSurface& surface, HostServices& host,
                             const Palette& palette) {
#ifdef VORTAXA_DEEP_ENGINE
  auto fractal = MakeFractal<DeepFractal>(surface, host, setup.view, setup.bits);
  if (palette.colorCount > 0) fractal->palette.SetColors(palette.colors.get(), palette.colorCount);
  fractal->method = setup.method;
  return FractalPtr(fractal.release());
#else
  (void)setup;
  (void)surface;
  (void)host;
  (void)palette;
  return nullptr;
#endif
}

void PrepareDeepSave(Fractal& fractal) {
#ifdef VORTAXA_DEEP_ENGINE
  if (auto* deep = dynamic_cast<DeepFractal*>(&fractal)) deep->ShowPlaneView();
#else
  (void)fractal;
#endif
}
