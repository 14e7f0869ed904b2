#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "complex/complex_fractal.h"
#include "engine/file_io.h"
#include "engine/random.h"
#include "engine/window_surface.h"
#include "files/bitmap_decoder.h"
#include "files/picture_file.h"
#include "files/png_text.h"
#include "orbit/orbit_fractal.h"
#include "render/deep_render.h"
#include "render/host.h"
#include "render/interruption.h"
#include "render/palette_files.h"
#include "render/picture_quality.h"
#include "render/png_file.h"
#include "render/progress_line.h"
#include "render/render_record.h"
#include "render/zoom_sequence.h"
#include "settings/memory_settings_store.h"
#include "types/fractal_types.h"

namespace {

// The host of one fractal: nothing to show, and a store of its own, so that
// the renderer never reads or changes the user's settings and no fractal
// sees another's.
class RenderHost : public NullHost {
 public:
  SettingsStore& Settings() override { return store_; }

 private:
  MemorySettingsStore store_;
};

std::string Quoted(const std::wstring& text) { return "'" + ToNativeBytes(text) + "'"; }

int Fail(std::FILE* err, RenderStatus status, const std::string& message) {
  std::fprintf(err, "vortaxa-render: %s\n", message.c_str());
  return status;
}

// errno as the failed call left it: the file is not opened again to ask,
// since it may be a pipe that can be read only once.
std::string FileFailure(const char* what, const std::wstring& path) {
  return std::string(what) + " " + Quoted(path) + ": " + FileErrorText(errno);
}

// Palettes are small: a GIMP file of the most colours read, with names, is far below.
constexpr std::size_t kMaxPaletteFileBytes = 4u << 20;

// The palette is read once, here, and handed to each fractal created.
// kRenderDone, or kRenderFileError after a message: a file without a colour is refused, not
// replaced by the built-in table.
int ReadPalette(const std::wstring& value, Palette* palette, std::FILE* err) {
  const std::wstring path = ResolvePalette(value, PaletteFolders());
  std::vector<unsigned char> bytes;
  errno = 0;
  if (!ReadWholeFile(path, kMaxPaletteFileBytes, &bytes)) {
    std::string message = errno == EFBIG ? "cannot read " + Quoted(path) + ": larger than the " +
                                               std::to_string(kMaxPaletteFileBytes) +
                                               " bytes a palette file may have"
                                         : FileFailure("cannot read", path);
    if (path.find_first_of(L"/\\.") == std::wstring::npos) {
      message += "; nor is it the name of a palette (--palettes lists them)";
    }
    return Fail(err, kRenderFileError, message);
  }
  std::vector<Colorref> colors;
  std::string fault;
  if (!ParsePaletteFile(path, bytes.data(), bytes.size(), &colors, &fault)) {
    return Fail(err, kRenderFileError, "--palette " + Quoted(path) + ": " + fault);
  }
  palette->SetColors(colors.data(), static_cast<int>(colors.size()));
  return kRenderDone;
}

FractalPtr CreateWithPalette(int typeId, WindowSurface& surface, HostServices& host,
                             const Palette& palette) {
  FractalPtr fractal = CreateFractal(typeId, surface, host);
  // No colours read: the built-in table stays, as in the program.
  if (palette.colorCount > 0) fractal->palette.SetColors(palette.colors.get(), palette.colorCount);
  return fractal;
}

// The renderer's window: there is none, and only the fractal's own picture
// is read, so what a window would show is not kept.
class NoWindow : public WindowSurface {
 public:
  NoWindow(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetPixel(int, int, Colorref) override {}
  void FillRect(const PixelRect&, Colorref) override {}
  void ShowPicture(const Picture&, int, int, int, int) override {}
  void Outline(const PixelRect&, Colorref) override {}

 private:
  int width_;
  int height_;
};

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
                                   : static_cast<std::uint64_t>(fractal.width) *
                                         static_cast<std::uint64_t>(fractal.height);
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
  std::string deepView;  // a PNG's whole deep view
  // From a file: its picture's size, and what a PNG of ours recorded of its run.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  RenderRecord record;
};

// The fractal of a start point, with the palette.
FractalPtr CreateStartFractal(const StartPoint& start, WindowSurface& surface, HostServices& host,
                              const Palette& palette) {
  FractalPtr fractal = CreateWithPalette(start.typeId, surface, host, palette);
  if (start.fromFile) {
    // As adopting an opened file: the text only for a fractal of the file's
    // type that applies it, otherwise the type's defaults, never the
    // constructor's placeholders.
    if (fractal->typeId == start.typeId &&
        FractalTypeFor(start.typeId).acceptsParameterText(*start.text)) {
      fractal->ApplyParameterText(*start.text);
    } else {
      fractal->LoadDefaults();
    }
  } else if (start.text) {
    fractal->ApplyParameterText(*start.text);
  } else {
    fractal->LoadDefaults();
  }
  return fractal;
}

// Frames one after another, as a pipe to a video encoder reads them.
int WriteFrameToStdout(Fractal& fractal, bool png, const PngExtras& extras, std::FILE* err) {
  std::vector<unsigned char> bytes;
  if (png) {
    if (!EncodePngFile(fractal, extras, &bytes)) {
      return Fail(err, kRenderFileError, "cannot write to standard output: the PNG encoder failed");
    }
  } else {
    bytes = PictureFileBytes(fractal);
  }
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    return Fail(
        err, kRenderFileError,
        std::string("cannot write to standard output: ") + std::strerror(errno != 0 ? errno : EIO));
  }
  return kRenderDone;
}

// A PNG carries the record of the run when there is anything to record.
PngExtras ExtrasOf(const RenderOptions& options, const RenderRecord& record,
                   const std::string& view) {
  const std::wstring text = FormatRenderRecord(record);
  PngExtras extras;
  extras.view = view;
  if (!text.empty()) extras.chunks = RenderTextChunk(text);
  extras.boxFactor = options.supersample;
  return extras;
}

// view: a deep view's whole text, or empty.
int SaveFrame(Fractal& fractal, const RenderOptions& options, const RenderRecord& record,
              const std::string& view, const std::wstring& path, std::FILE* err) {
  if (options.output == kStdoutName) {
    return WriteFrameToStdout(fractal, WritesPng(options), ExtrasOf(options, record, view), err);
  }
  std::string reason;
  if (IsPngPath(path)) {
    if (!SavePngFile(fractal, ExtrasOf(options, record, view), path, &reason)) {
      return Fail(err, kRenderFileError, "cannot write " + Quoted(path) + ": " + reason);
    }
    return kRenderDone;
  }
  errno = 0;
  if (fractal.SaveToFile(path) != kFileSuccess)
    return Fail(err, kRenderFileError, FileFailure("cannot write", path));
  return kRenderDone;
}

// The start point as --from, --params or the defaults give it. kRenderDone, or
// the exit status after a message.
int ReadStartPoint(const RenderOptions& options, int typeId, StartPoint* start, std::FILE* err) {
  start->typeId = typeId;
  if (options.fromPath.empty()) {
    start->text = options.params;
    return kRenderDone;
  }
  // As the open command: the fractal on the screen loads the file, then a
  // fractal of the file's type adopts its parameter text. The file is read
  // once: it may be a pipe.
  start->fromFile = true;
  std::vector<unsigned char> bytes;
  errno = 0;
  // Either picture format of ours; anything else is refused at its first bytes.
  if (!ReadWholeFile(options.fromPath, kMaxBitmapFileBytes, &bytes, {kPngSignature, "BM"},
                     kFileIsNotBitmap)) {
    return Fail(err, kRenderFileError, FileFailure("cannot read", options.fromPath));
  }
  // A PNG of ours carries the trailer's fields in a text chunk; its pixels are not needed.
  PngFields png;
  const PngFieldsResult pngResult =
      ReadPngFields(bytes.data(), bytes.size(), &png, Fractal::kFileParametersLimit);
  if (pngResult == PngFieldsResult::kRead) {
    start->typeId = png.typeNumber;
    start->text = png.text;
    start->deepView = png.view;
    start->width = png.width;
    start->height = png.height;
    if (png.render) start->record = ParseRenderRecord(*png.render);
    return kRenderDone;
  }
  if (pngResult != PngFieldsResult::kNotPng) {
    return Fail(err, kRenderFileError,
                "cannot read " + Quoted(options.fromPath) + ": " + PngFieldsFailure(pngResult));
  }
  PictureFile file;
  if (!DecodeBitmap(bytes.data(), bytes.size(), &file.picture)) {
    errno = kFileIsNotBitmap;
    return Fail(err, kRenderFileError, FileFailure("cannot read", options.fromPath));
  }
  file.bytes = std::move(bytes);
  NoWindow surface(options.width, options.height);
  RenderHost host;
  FractalPtr shown = CreateFractal(typeId, surface, host);
  shown->ShowPictureFile(file, false);
  start->typeId = shown->fileTypeId;
  start->text = shown->fileParameters;
  start->width = static_cast<std::uint32_t>(file.picture.Width());
  start->height = static_cast<std::uint32_t>(file.picture.Height());
  return kRenderDone;
}

// --supersample and --smooth against the type and the size; then
// the surface is the samples' (the PNG's pixels are averaged from them).
// kRenderDone, or kRenderBadArguments after a message.
int PrepareQuality(int typeId, RenderOptions* options, std::FILE* err) {
  if (options->smooth && FractalTypeFor(typeId).family != FractalFamily::kEscapeTime) {
    return Fail(err, kRenderBadArguments,
                "--smooth is for the escape-time types, Mandelbrot and Julia");
  }
  const auto factor = static_cast<std::uint64_t>(options->supersample);
  const std::uint64_t width = factor * static_cast<std::uint64_t>(options->width);
  const std::uint64_t height = factor * static_cast<std::uint64_t>(options->height);
  if (width > kMaxBitmapSide || height > kMaxBitmapSide ||
      width * height > static_cast<std::uint64_t>(kMaxBitmapPixels)) {
    return Fail(err, kRenderBadArguments,
                "--supersample " + std::to_string(factor) + ": " + std::to_string(width) + "x" +
                    std::to_string(height) + " samples, beyond " + std::to_string(kMaxBitmapSide) +
                    " a side or " + std::to_string(kMaxBitmapPixels) + " in all");
  }
  options->width = static_cast<int>(width);
  options->height = static_cast<int>(height);
  return kRenderDone;
}

// The picture coloured by continuous escape counts, on the threads, with the progress line.
void PaintSmoothFrame(ComplexFractal& fractal, int threads, ProgressLine& progress,
                      ProgressFigures figures, std::chrono::steady_clock::time_point runStart) {
  SmoothEscape escape;
  escape.julia = fractal.typeId == kJuliaId;
  escape.re0 = fractal.real0;
  escape.im0 = fractal.imag0;
  escape.maxIterations = fractal.maxIterations;
  SmoothCounts counts = DeepSmoothCounts(fractal);
  if (!counts) {
    counts = [&](int column, int row) {
      return ContinuousEscapeCount(escape, fractal.view.PlaneX(column), fractal.view.PlaneY(row));
    };
  }
  std::atomic<std::uint64_t> done{0};
  std::packaged_task<void()> paint(
      [&] { PaintSmooth(counts, fractal.palette, threads, &fractal.picture, &done); });
  std::future<void> finished = paint.get_future();
  std::thread painter(std::move(paint));
  figures.unit = "pixels";
  figures.total =
      static_cast<std::uint64_t>(fractal.width) * static_cast<std::uint64_t>(fractal.height);
  const auto report = [&](std::uint64_t count) {
    figures.done = count;
    figures.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    progress.Show(figures);
  };
  while (finished.wait_for(kProgressPeriod) != std::future_status::ready) {
    report(done.load(std::memory_order_relaxed));
  }
  painter.join();
  report(figures.total);
}

// The iteration counts of the first and the last frame; 0 for orbit types.
struct IterationRamp {
  int first = 0;
  int last = 0;
};

// What --from restores unless the command line says otherwise: the size, and
// from a PNG of ours the palette and the seed. kRenderDone, or kRenderFileError after a message.
int ContinueFromFile(const StartPoint& start, RenderOptions* options, std::FILE* err) {
  if (!start.fromFile) return kRenderDone;
  if (!options->sizeGiven) {
    if (start.width == 0 || start.height == 0 || start.width > kMaxBitmapSide ||
        start.height > kMaxBitmapSide ||
        std::uint64_t{start.width} * start.height > static_cast<std::uint64_t>(kMaxBitmapPixels)) {
      return Fail(err, kRenderFileError,
                  "cannot read " + Quoted(options->fromPath) + ": its size " +
                      std::to_string(start.width) + "x" + std::to_string(start.height) +
                      " is beyond what this program renders; give --size");
    }
    options->width = static_cast<int>(start.width);
    options->height = static_cast<int>(start.height);
  }
  if (options->palettePath.empty() && start.record.palette) {
    options->palettePath = *start.record.palette;
  }
  if (!options->seed && start.record.seed) options->seed = start.record.seed;
  // The samples are a PNG's alone: a bitmap is the program's picture as drawn.
  if (WritesPng(*options)) {
    if (options->supersample == 1 && start.record.supersample) {
      options->supersample = *start.record.supersample;
    }
    options->smooth = options->smooth || start.record.smooth;
  }
  return kRenderDone;
}

// --zoom-to's text must be one that the start's type applies. kRenderDone, or
// kRenderBadArguments after a message.
int CheckZoomToText(const RenderOptions& options, int typeId, std::FILE* err) {
  if (!options.zoomTo || FractalTypeFor(typeId).acceptsParameterText(*options.zoomTo)) {
    return kRenderDone;
  }
  return Fail(
      err, kRenderBadArguments,
      "--zoom-to " + Quoted(*options.zoomTo) + ": not a parameter text that this type applies");
}

// --zoom-to from a deep PNG: kRenderBadArguments after a message, else kRenderDone.
int RefuseDeepZoomTo(const RenderOptions& options, std::FILE* err) {
  if (!options.zoomTo) return kRenderDone;
  return Fail(err, kRenderBadArguments,
              "--zoom-to: " + Quoted(options.fromPath) +
                  " holds a deep view, which a parameter text cannot reach; zoom from its "
                  "--center and --width with --zoom-to-center and --zoom-to-width");
}

// The views of the first and the last frame: the start point's, and the
// start point's with the target text applied. kRenderDone, or kRenderBadArguments after a message.
int ReadSequenceViews(const RenderOptions& options, const StartPoint& start, ViewWindow* first,
                      ViewWindow* last, IterationRamp* iterations, std::FILE* err) {
  NoWindow surface(options.width, options.height);
  RenderHost host;
  FractalPtr fractal = CreateStartFractal(start, surface, host, Palette());
  *first = fractal->view;
  *last = fractal->view;
  const auto* complex = dynamic_cast<const ComplexFractal*>(fractal.get());
  if (complex != nullptr) iterations->first = iterations->last = complex->maxIterations;
  if (!options.zoomTo) return kRenderDone;
  if (const int status = CheckZoomToText(options, fractal->typeId, err); status != kRenderDone) {
    return status;
  }
  fractal->ApplyParameterText(*options.zoomTo);
  *last = fractal->view;
  if (complex != nullptr && !options.keepIterations) iterations->last = complex->maxIterations;
  return kRenderDone;
}

// The view of a frame; frame 1 (and a single picture) is the start's view.
ViewWindow FrameView(const ViewWindow& first, const ViewWindow& last, std::uint32_t frame,
                     std::uint32_t frames) {
  if (frames >= 2 && frame == frames) return last;
  ViewWindow view = first;
  if (frames >= 2 && frame > 1) {
    const PlaneRect v = SequenceFrameView(first.Corners(), last.Corners(), frame, frames);
    view.SetCorners(v.xmin, v.ymin, v.xmax, v.ymax);
  }
  return view;
}

// Every view is checked as fitted to the picture, since the widening to the
// picture's shape can overflow an accepted text. kRenderDone, or kRenderBadArguments after a
// message.
int CheckViews(const RenderOptions& options, const ViewWindow& first, const ViewWindow& last,
               std::FILE* err) {
  const bool sequence = options.zoomTo.has_value();
  if (!IsRenderableView(first)) {
    return Fail(err, kRenderBadArguments,
                "the view, fitted to the picture, is not finite or has no size");
  }
  if (!sequence) return kRenderDone;
  if (!IsRenderableView(last)) {
    return Fail(err, kRenderBadArguments,
                "--zoom-to " + Quoted(*options.zoomTo) +
                    ": the view, fitted to the picture, is not finite or has no size");
  }
  if (!ReachableByConstantFactor(first.Corners(), last.Corners())) {
    return Fail(err, kRenderBadArguments,
                "--zoom-to " + Quoted(*options.zoomTo) +
                    ": the target cannot be reached by a constant zoom factor");
  }
  for (std::uint32_t frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
    if (!IsRenderableView(FrameView(first, last, frame, options.frames))) {
      return Fail(err, kRenderBadArguments,
                  "frame " + std::to_string(frame) +
                      ": the view is beyond the arithmetic (not finite or no size)");
    }
  }
  return kRenderDone;
}

// The type that --type names, and the arguments that need the type table or
// the output checked. kRenderDone, or kRenderBadArguments after a message.
int CheckArguments(const RenderOptions& options, int* typeId, std::FILE* err) {
  *typeId = options.typeId;
  if (!options.typeName.empty()) {
    const FractalTypeInfo* info = FindFractalTypeByName(options.typeName);
    if (info == nullptr) {
      return Fail(
          err, kRenderBadArguments,
          "--type " + Quoted(options.typeName) + ": no such type; the types are " + TypeNameList());
    }
    *typeId = info->typeId;
  }
  if (options.params && !FractalTypeFor(*typeId).acceptsParameterText(*options.params)) {
    return Fail(
        err, kRenderBadArguments,
        "--params " + Quoted(*options.params) + ": not a parameter text that this type applies");
  }
  if (options.output.empty()) {
    errno = kFileNameIsEmpty;
    return Fail(err, kRenderBadArguments, FileFailure("cannot write", options.output));
  }
  if (options.output == kStdoutName) {
    if (IsTerminal(stdout)) {
      return Fail(err, kRenderBadArguments,
                  "OUTPUT -: standard output is a terminal; send it to a file or a pipe");
    }
    SetBinaryOutput(stdout);
  }
  return kRenderDone;
}

// What the options ask of a frame's fractal besides its view and iterations;
// returns the threads it computes and saves on.
int SetUpFrame(Fractal& fractal, const RenderOptions& options, bool sequence) {
  if (auto* orbit = dynamic_cast<OrbitFractal*>(&fractal)) orbit->pointLimit = options.points;
  // The processors the process may run on (taskset, cgroups' cpusets), not all there are.
  const int threads =
      options.threads > 0 ? options.threads : std::min(UsableProcessors(), kMaxRenderThreads);
  fractal.saveThreads = threads;
  fractal.saveDurability = options.sync ? Durability::kOnDisk : Durability::kLeftToSystem;
  if (auto* complex = dynamic_cast<ComplexFractal*>(&fractal)) {
    complex->calculationThreads = threads;
  }
  if (options.seed) {
    SeedRandom(*options.seed);
  } else if (sequence) {
    SeedRandom(kSequenceSeed);
  }
  return threads;
}

// A frame's calculation to its end: the smooth colouring of an escape-time
// type, or the fractal's own calculation.
void CalculateFrame(Fractal& fractal, bool smooth, int threads, ProgressLine& progress,
                    const ProgressFigures& figures,
                    std::chrono::steady_clock::time_point runStart) {
  auto* complex = dynamic_cast<ComplexFractal*>(&fractal);
  if (smooth && complex != nullptr) {
    PaintSmoothFrame(*complex, threads, progress, figures, runStart);
    return;
  }
  fractal.StartCalculation();
  WaitForEnd(fractal, progress, figures, runStart);
  fractal.StopCalculation();
}

// A frame's view and, for an escape-time type, its iterations in a sequence
// of double views.
void SetFrameView(Fractal& fractal, const ViewWindow& first, const ViewWindow& last,
                  const IterationRamp& iterations, std::uint32_t frame, std::uint32_t frames) {
  fractal.view = FrameView(first, last, frame, frames);
  if (auto* complex = dynamic_cast<ComplexFractal*>(&fractal)) {
    complex->SetMaxIterations(
        SequenceFrameIterations(iterations.first, iterations.last, frame, frames));
  }
}

// What a PNG of ours records of the run, so that --from can repeat it: the
// seed in force (from the clock when none was given) of an orbit type.
RenderRecord RecordOf(const RenderOptions& options, bool orbit) {
  RenderRecord record;
  if (!options.palettePath.empty()) record.palette = options.palettePath;
  if (options.supersample > 1) record.supersample = options.supersample;
  record.smooth = options.smooth;
  if (orbit) record.seed = RandomState();
  return record;
}

// The progress line's place of a frame in the sequence and in this run.
ProgressFigures FrameFigures(const RenderOptions& options, std::uint32_t frame, std::uint32_t first,
                             std::uint32_t last) {
  ProgressFigures figures;
  figures.frame = frame;
  figures.frameCount = options.frames;
  figures.framePlace = frame - first + 1;
  figures.framesInRun = last - first + 1;
  return figures;
}

// The start point, what a file of ours recorded of its run, and the palette.
// kRenderDone, or the exit status after a message.
int ReadInputs(RenderOptions* options, int typeId, StartPoint* start, Palette* filePalette,
               std::FILE* err) {
  if (const int status = ReadStartPoint(*options, typeId, start, err); status != kRenderDone) {
    return status;
  }
  // A type number that names no type would render another type's defaults.
  if (start->fromFile && FindFractalType(start->typeId) == nullptr) {
    return Fail(err, kRenderFileError,
                "cannot read " + Quoted(options->fromPath) + ": its type number " +
                    std::to_string(start->typeId) + " is not a type of this program");
  }
  if (const int status = ContinueFromFile(*start, options, err); status != kRenderDone) {
    return status;
  }
  if (options->palettePath.empty()) return kRenderDone;
  return ReadPalette(options->palettePath, filePalette, err);
}

// The deep engine's setup, from the options or the file's whole view.
int ReadDeepView(const RenderOptions& options, int typeId, const StartPoint& start, DeepSetup* deep,
                 std::FILE* err) {
  const int deepType = start.deepView.empty() ? typeId : start.typeId;
  if (const int status = ReadDeepSetup(options, deepType, start.deepView, deep, err);
      status != kRenderDone) {
    return status;
  }
  if (!WritesPng(options)) WarnDeepBitmap(options.output, err);
  return kRenderDone;
}

// A frame as the messages name it.
std::string FrameName(std::uint32_t frame, std::uint32_t frames, const std::wstring& path) {
  return "frame " + std::to_string(frame) + "/" + std::to_string(frames) + " " + Quoted(path);
}

// What the arguments and inputs make of a run, read once before its frames.
struct RenderPlan {
  StartPoint start;
  Palette filePalette;
  DeepSetup deep;
  bool deepView = false;
  bool sequence = false;
  ViewWindow firstView;
  ViewWindow lastView;
  IterationRamp iterations;
};

int PlanRender(RenderOptions* options, RenderPlan* plan, std::FILE* err) {
  int typeId = 0;
  if (const int status = CheckArguments(*options, &typeId, err); status != kRenderDone) {
    return status;
  }
  SetInterruptedWork("reading the input files");
  if (const int status = ReadInputs(options, typeId, &plan->start, &plan->filePalette, err);
      status != kRenderDone) {
    return status;
  }
  plan->deepView = options->HasDeepView() || !plan->start.deepView.empty();
  if (options->engine && !plan->deepView) {
    return Fail(err, kRenderBadArguments,
                "--engine: " + Quoted(options->fromPath) + " holds no deep view");
  }
  if (plan->deepView) {
    if (const int status = ReadDeepView(*options, typeId, plan->start, &plan->deep, err);
        status != kRenderDone) {
      return status;
    }
  }
  if (const int status =
          PrepareQuality(plan->deepView ? kMandelbrotId : plan->start.typeId, options, err);
      status != kRenderDone) {
    return status;
  }
  if (plan->deepView) {
    if (const int status = CheckForcedDouble(plan->deep, options->width, options->height, err);
        status != kRenderDone) {
      return status;
    }
  }
  plan->sequence = options->zoomTo.has_value() || options->zoomToCenter.has_value();
  // A deep view was checked in multiple precision and its frames take their
  // views from the deep setup: no double fractal is needed for them. Its
  // frames never read --zoom-to's double view, so that is refused, not ignored.
  if (plan->deepView) return RefuseDeepZoomTo(*options, err);
  if (const int status = ReadSequenceViews(*options, plan->start, &plan->firstView, &plan->lastView,
                                           &plan->iterations, err);
      status != kRenderDone) {
    return status;
  }
  return CheckViews(*options, plan->firstView, plan->lastView, err);
}

struct FrameRun {
  ProgressLine& progress;
  std::chrono::steady_clock::time_point start;
  std::uint32_t first;
  std::uint32_t last;
  bool warnedBlocks = false;
};

int RenderFrame(const RenderOptions& options, const RenderPlan& plan, std::uint32_t frame,
                FrameRun* run, std::FILE* err) {
  // Every frame on a fresh host and a fresh fractal: a frame never depends
  // on the ones before it, so pieces of a sequence equal the whole.
  NoWindow surface(options.width, options.height);
  RenderHost host;
  const DeepSetup deep =
      plan.deepView ? DeepFrameSetup(plan.deep, frame, options.frames) : DeepSetup{};
  FractalPtr fractal = plan.deepView
                           ? CreateDeepFractal(deep, surface, host, plan.filePalette)
                           : CreateStartFractal(plan.start, surface, host, plan.filePalette);
  if (plan.sequence && !plan.deepView) {
    SetFrameView(*fractal, plan.firstView, plan.lastView, plan.iterations, frame, options.frames);
  }
  if (!plan.deepView && !run->warnedBlocks) run->warnedBlocks = WarnFixedPointBlocks(*fractal, err);
  const bool orbit = dynamic_cast<ComplexFractal*>(fractal.get()) == nullptr;
  const int threads = SetUpFrame(*fractal, options, plan.sequence);
  const RenderRecord record = RecordOf(options, orbit);
  const ProgressFigures figures =
      plan.sequence ? FrameFigures(options, frame, run->first, run->last) : ProgressFigures{};
  const std::wstring path =
      plan.sequence ? FrameOutputPath(options.output, frame, options.frames) : options.output;
  const std::string shown = plan.sequence ? FrameName(frame, options.frames, path) : Quoted(path);
  SetInterruptedWork("rendering " + shown);
  CalculateFrame(*fractal, options.smooth, threads, run->progress, figures, run->start);
  if (plan.deepView) PrepareDeepSave(*fractal, deep);
  SetInterruptedWork("writing " + shown);
  return SaveFrame(*fractal, options, record, plan.deepView ? DeepViewText(deep) : std::string(),
                   path, err);
}

}  // namespace

int RunRender(const RenderOptions& given, std::FILE* err) {
  RenderOptions options = given;
  RenderPlan plan;
  if (const int status = PlanRender(&options, &plan, err); status != kRenderDone) return status;
  ProgressLine progress(err, !options.quiet && (options.progress || IsTerminal(err)));
  FrameRun run{progress, std::chrono::steady_clock::now(), plan.sequence ? options.firstFrame : 1,
               plan.sequence ? options.lastFrame : 1};
  for (std::uint32_t frame = run.first; frame <= run.last; ++frame) {
    if (const int status = RenderFrame(options, plan, frame, &run, err); status != kRenderDone) {
      progress.Finish();
      return status;
    }
  }
  return kRenderDone;
}
