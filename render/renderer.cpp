#include "render/renderer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/file_io.h"
#include "engine/random.h"
#include "engine/window_surface.h"
#include "orbit/orbit_fractal.h"
#include "settings/memory_settings_store.h"
#include "settings/settings_key.h"
#include "types/fractal_types.h"

namespace {

// The renderer never touches the user's settings: a private store for its run.
class PrivateSettings {
 public:
  PrivateSettings() { SetSettingsStoreForTesting(&store_); }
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

// errno as the failed call left it: the file is not opened again to ask,
// since it may be a pipe that can be read only once.
std::string FileFailure(const char* what, const std::wstring& path) {
  return std::string(what) + " " + Quoted(path) + ": " + FileErrorText(errno);
}

// The palette is read once, here, and handed to each fractal created.
bool ReadPalette(const std::wstring& path, Palette* palette) {
  errno = 0;
  UniqueFile file = OpenFile(path, "rb");
  if (!file) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  palette->LoadFrom(file.get(), kPaletteFileMaxColors);
  if (std::ferror(file.get())) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

FractalPtr CreateWithPalette(int typeId, WindowSurface& surface, HostServices& host,
                             const Palette& palette) {
  FractalPtr fractal = CreateFractal(typeId, surface, host);
  // No colours read: the built-in table stays, as in the program.
  if (palette.colorCount > 0) fractal->palette.SetColors(palette.colors.get(), palette.colorCount);
  return fractal;
}

// Applies a stored parameter text as the program applies an adopted one:
// through the settings, with `loading` set so that no calculation starts.
void ApplyParameterText(Fractal& fractal, const std::wstring& text) {
  fractal.settings.WriteString(fractal.typeName.c_str(), text.c_str());
  fractal.loading = true;
  fractal.LoadParameters();
  fractal.loading = false;
}

void ApplyDefaults(Fractal& fractal) {
  fractal.loading = true;
  fractal.SetDefaultParameters();
  fractal.SetDefaultView();
  fractal.loading = false;
}

void WaitForEnd(Fractal& fractal, const RenderOptions& options, std::FILE* err) {
  const auto start = std::chrono::steady_clock::now();
  auto nextReport = start + std::chrono::seconds(1);
  bool reported = false;
  const auto* orbit = dynamic_cast<const OrbitFractal*>(&fractal);
  // A calculation that never started has no thread and would never finish.
  while (!fractal.finished.load(std::memory_order_acquire) &&
         (fractal.running.load() || fractal.HasThread())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (options.quiet || std::chrono::steady_clock::now() < nextReport) continue;
    nextReport += std::chrono::seconds(1);
    const std::uint32_t points = fractal.points.load(std::memory_order_relaxed);
    if (orbit != nullptr) {
      std::fprintf(err, "\rvortaxa-render: %u of %u points", points, orbit->pointLimit);
    } else {
      std::fprintf(err, "\rvortaxa-render: %u points", points);
    }
    reported = true;
  }
  if (reported) std::fprintf(err, "\n");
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
  if (options.output.empty()) {
    errno = kFileNameIsEmpty;
    return Fail(err, 2, FileFailure("cannot write", options.output));
  }
  Palette filePalette;
  if (!options.palettePath.empty() && !ReadPalette(options.palettePath, &filePalette)) {
    return Fail(err, 1, FileFailure("cannot read", options.palettePath));
  }

  PrivateSettings privateSettings;
  MemorySurface surface(options.width, options.height);
  NullHost host;
  FractalPtr fractal;

  if (!options.fromPath.empty()) {
    // As the open command: the fractal on the screen loads the file, then a
    // fractal of the file's type adopts its parameter text.
    int fileTypeId = 0;
    std::wstring fileText;
    {
      FractalPtr shown = CreateWithPalette(typeId, surface, host, filePalette);
      errno = 0;
      if (shown->LoadFromFile(options.fromPath, false) != 1) {
        return Fail(err, 1, FileFailure("cannot read", options.fromPath));
      }
      fileTypeId = shown->fileTypeId;
      fileText = shown->fileParameters;
    }
    fractal = CreateWithPalette(fileTypeId, surface, host, filePalette);
    // A trailer without a text that the type applies gives its defaults, as
    // in the program, never the constructor's placeholders.
    if (fractal->typeId == fileTypeId && FractalTypeFor(fileTypeId).acceptsParameterText(fileText)) {
      ApplyParameterText(*fractal, fileText);
    } else {
      ApplyDefaults(*fractal);
    }
  } else {
    fractal = CreateWithPalette(typeId, surface, host, filePalette);
    if (options.params) {
      ApplyParameterText(*fractal, *options.params);
    } else {
      ApplyDefaults(*fractal);
    }
  }

  if (auto* orbit = dynamic_cast<OrbitFractal*>(fractal.get())) orbit->pointLimit = options.points;
  if (options.seed) SeedRandom(*options.seed);
  fractal->StartCalculation();
  WaitForEnd(*fractal, options, err);
  fractal->StopCalculation();

  errno = 0;
  if (fractal->SaveToFile(options.output) != 1) {
    return Fail(err, 1, FileFailure("cannot write", options.output));
  }
  return 0;
}
