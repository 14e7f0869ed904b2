#include "render/renderer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "complex/complex_fractal.h"
#include "engine/file_io.h"
#include "engine/random.h"
#include "engine/window_surface.h"
#include "files/png_text.h"
#include "orbit/orbit_fractal.h"
#include "render/png_file.h"
#include "render/progress_line.h"
#include "render/zoom_sequence.h"
#include "settings/memory_settings_store.h"
#include "settings/settings_key.h"
#include "types/fractal_types.h"

namespace {

// The renderer never touches the user's settings: a private store for its run.
class PrivateSettings {
 public:
  explicit PrivateSettings(const std::wstring& palettePath) {
    SetSettingsStoreForTesting(&store_);
    if (!palettePath.empty()) {
      SettingsKey key;
      // The constructor's colour table reads this value.
      key.WriteString(L"Palette", palettePath.c_str());
    }
  }
  ~PrivateSettings() { SetSettingsStoreForTesting(nullptr); }
  PrivateSettings(const PrivateSettings&) = delete;
  PrivateSettings& operator=(const PrivateSettings&) = delete;

 private:
  MemorySettingsStore store_;
};

std::string Quoted(const std::wstring& text) { return "'" + ToUtf8(text) + "'"; }

int Fail(std::FILE* err, int status, const std::string& message) {
  std::fprintf(err, "vortaxa-render: %s\n", message.c_str());
  return status;
}

// Why a file cannot be read: the system's reason, or that it is no picture.
std::string ReadFailure(const std::wstring& path, const char* notUsable) {
  errno = 0;
  UniqueFile file = OpenFile(path, "rb");
  if (!file) return "cannot read " + Quoted(path) + ": " + std::strerror(errno != 0 ? errno : ENOENT);
  return "cannot read " + Quoted(path) + ": " + notUsable;
}

constexpr auto kProgressPeriod = std::chrono::milliseconds(200);
// A sequence without --seed still gives the same frames in any run.
constexpr std::uint32_t kSequenceSeed = 1;

void WaitForEnd(Fractal& fractal, ProgressLine& progress, ProgressFigures figures,
                std::chrono::steady_clock::time_point runStart) {
  auto nextReport = std::chrono::steady_clock::now();
  const auto* orbit = dynamic_cast<const OrbitFractal*>(&fractal);
  const auto* complex = dynamic_cast<const ComplexFractal*>(&fractal);
  figures.unit = orbit != nullptr ? "points" : "pixels";
  figures.total = orbit != nullptr ? orbit->pointLimit
                                   : static_cast<std::uint64_t>(fractal.width) * static_cast<std::uint64_t>(fractal.height);
  const auto report = [&](std::uint64_t done) {
    figures.done = done;
    figures.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    progress.Show(figures);
  };
  // Wakes when the calculation finishes, and at each period for the progress line.
  while (!fractal.WaitUntilFinished(nextReport)) {
    nextReport += kProgressPeriod;
    // Escape-time types count the pixels plotted or filled, orbit types their points.
    report(complex != nullptr ? complex->pixelsDone.load(std::memory_order_relaxed)
                              : fractal.points.load(std::memory_order_relaxed));
  }
  report(figures.total);
}

// Where a picture starts from: a type, and the parameter text to apply, or
// none for the type's defaults.
struct StartPoint {
  int typeId = 0;
  std::optional<std::wstring> text;
  bool fromFile = false;
};

// The fractal of a start point, on a fresh private store (with the palette).
std::unique_ptr<Fractal> CreateStartFractal(const StartPoint& start, WindowSurface& surface,
                                            HostServices& host) {
  std::unique_ptr<Fractal> fractal = CreateFractal(start.typeId, surface, host);
  if (start.fromFile) {
    // As adopting an opened file: the text only for a fractal of the file's type.
    if (fractal->typeId == start.typeId) fractal->ApplyParameterText(*start.text);
  } else if (start.text) {
    fractal->ApplyParameterText(*start.text);
  } else {
    fractal->LoadDefaults();
  }
  return fractal;
}

PlaneRect CornersOf(const ViewWindow& view) { return {view.xmin, view.ymin, view.xmax, view.ymax}; }

int SaveFrame(Fractal& fractal, const std::wstring& path, std::FILE* err) {
  std::string reason;
  if (IsPngPath(path)) {
    if (!SavePngFile(fractal, path, &reason)) {
      return Fail(err, 1, "cannot write " + Quoted(path) + ": " + reason);
    }
    return 0;
  }
  errno = 0;
  if (fractal.SaveToFile(path) != kFileSuccess) {
    const int code = errno != 0 ? errno : EIO;
    return Fail(err, 1, "cannot write " + Quoted(path) + ": " + std::strerror(code));
  }
  return 0;
}

// The start point as --from, --params or the defaults give it. Status 0, or
// the exit status after a message.
int ReadStartPoint(const RenderOptions& options, int typeId, StartPoint* start, std::FILE* err) {
  start->typeId = typeId;
  if (options.fromPath.empty()) {
    start->text = options.params;
    return 0;
  }
  // As the open command: the fractal on the screen loads the file, then a
  // fractal of the file's type adopts its parameter text.
  start->fromFile = true;
  // A PNG of ours carries the trailer's fields in a text chunk; its pixels are not needed.
  PngFields png;
  PngFieldsResult pngResult = PngFieldsResult::kNotPng;
  if (UniqueFile file = OpenFile(options.fromPath, "rb")) {
    pngResult = ReadPngFields(file.get(), &png, Fractal::kFileParametersLimit);
  }
  if (pngResult == PngFieldsResult::kRead) {
    start->typeId = png.typeNumber;
    start->text = png.text;
    return 0;
  }
  if (pngResult != PngFieldsResult::kNotPng) {
    return Fail(err, 1, ReadFailure(options.fromPath, PngFieldsFailure(pngResult)));
  }
  PrivateSettings privateSettings(options.palettePath);
  MemorySurface surface(options.width, options.height);
  NullHost host;
  std::unique_ptr<Fractal> shown = CreateFractal(typeId, surface, host);
  if (shown->LoadFromFile(options.fromPath, false) != kFileSuccess) {
    return Fail(err, 1, ReadFailure(options.fromPath, "not a bitmap picture this program opens"));
  }
  start->typeId = shown->fileTypeId;
  start->text = shown->fileParameters;
  return 0;
}

// The views of the first and the last frame: the start point's, and the
// start point's with the target text applied. Status 0, or 2 after a message.
int ReadSequenceViews(const RenderOptions& options, const StartPoint& start, ViewWindow* first,
                      ViewWindow* last, std::FILE* err) {
  PrivateSettings privateSettings(options.palettePath);
  MemorySurface surface(options.width, options.height);
  NullHost host;
  std::unique_ptr<Fractal> fractal = CreateStartFractal(start, surface, host);
  if (!FractalTypeFor(fractal->typeId).acceptsParameterText(*options.zoomTo)) {
    return Fail(err, 2, "--zoom-to " + Quoted(*options.zoomTo) +
                            ": not a parameter text that this type applies");
  }
  *first = fractal->view;
  fractal->ApplyParameterText(*options.zoomTo);
  *last = fractal->view;
  return 0;
}

}  // namespace

int RunRender(const RenderOptions& options, std::FILE* err) {
  int typeId = options.typeId;
  if (!options.typeName.empty()) {
    const FractalTypeInfo* info = FindFractalTypeByName(options.typeName);
    if (info == nullptr) return Fail(err, 2, "--type " + Quoted(options.typeName) + ": no such type");
    typeId = info->typeId;
  }
  if (options.params && !FractalTypeFor(typeId).acceptsParameterText(*options.params)) {
    return Fail(err, 2, "--params " + Quoted(*options.params) +
                            ": not a parameter text that this type applies");
  }
  if (!options.palettePath.empty() && !OpenFile(options.palettePath, "rb")) {
    return Fail(err, 1, ReadFailure(options.palettePath, "unreadable"));
  }
  StartPoint start;
  if (const int status = ReadStartPoint(options, typeId, &start, err); status != 0) return status;

  const bool sequence = options.zoomTo.has_value();
  ViewWindow firstView;
  ViewWindow lastView;
  if (sequence) {
    if (const int status = ReadSequenceViews(options, start, &firstView, &lastView, err); status != 0) {
      return status;
    }
  }

  ProgressLine progress(err, !options.quiet && (options.progress || IsTerminal(err)));
  const auto runStart = std::chrono::steady_clock::now();
  const std::uint32_t first = sequence ? options.firstFrame : 1;
  const std::uint32_t last = sequence ? options.lastFrame : 1;
  for (std::uint32_t frame = first; frame <= last; ++frame) {
    // Every frame on a fresh store and a fresh fractal: a frame never depends
    // on the ones before it, so pieces of a sequence equal the whole.
    PrivateSettings privateSettings(options.palettePath);
    MemorySurface surface(options.width, options.height);
    NullHost host;
    std::unique_ptr<Fractal> fractal = CreateStartFractal(start, surface, host);
    if (sequence && frame == options.frames) {
      fractal->view = lastView;
    } else if (sequence && frame > 1) {
      const PlaneRect v = SequenceFrameView(CornersOf(firstView), CornersOf(lastView), frame, options.frames);
      fractal->view.SetCorners(v.xmin, v.ymin, v.xmax, v.ymax);
    }
    if (auto* orbit = dynamic_cast<OrbitFractal*>(fractal.get())) orbit->pointLimit = options.points;
    if (auto* complex = dynamic_cast<ComplexFractal*>(fractal.get())) {
      const int cores = static_cast<int>(std::thread::hardware_concurrency());
      complex->calculationThreads = options.threads > 0 ? options.threads : (cores > 0 ? cores : 1);
    }
    if (options.seed) {
      SeedRandom(*options.seed);
    } else if (sequence) {
      SeedRandom(kSequenceSeed);
    }
    ProgressFigures figures;
    if (sequence) {
      figures.frame = frame;
      figures.frameCount = options.frames;
      figures.framePlace = frame - first + 1;
      figures.framesInRun = last - first + 1;
    }
    fractal->StartCalculation();
    WaitForEnd(*fractal, progress, figures, runStart);
    fractal->StopCalculation();
    const std::wstring path = sequence ? FrameOutputPath(options.output, frame, options.frames) : options.output;
    if (const int status = SaveFrame(*fractal, path, err); status != 0) {
      progress.Finish();
      return status;
    }
  }
  return 0;
}
