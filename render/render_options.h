#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fractal_type_id.h"

// What draws a deep view: double precision where it keeps the pixels apart,
// the deep engine otherwise, or either one as the user forces it.
enum class ViewEngine { kAuto, kDouble, kDeep };

// The command line of vortaxa-render:
//   vortaxa-render [options] OUTPUT.bmp|OUTPUT.png
// Parsing checks only the form of the arguments; whether a type name or a
// parameter text exists is for the renderer, which knows the type table.
struct RenderOptions {
  int typeId = kMandelbrotId;
  std::wstring typeName;  // set when --type gave a name instead of a number
  int width = 240;
  int height = 268;
  bool sizeGiven = false;  // --size: a --from file's own size does not apply
  std::optional<std::wstring> params;
  std::wstring fromPath;
  std::uint32_t points = 1000000;
  std::optional<std::uint32_t> seed;
  std::wstring palettePath;
  int threads = 0;  // escape-time workers; 0: one per processor
  bool quiet = false;
  bool progress = false;  // the progress line even when stderr is no terminal
  bool sync = true;       // wait until the disk holds each file
  // A zoom sequence: frames views from the start view to the view of zoomTo.
  std::optional<std::wstring> zoomTo;
  std::uint32_t frames = 0;     // 0: a single picture
  bool keepIterations = false;  // the start's iteration count in every frame
  // PNG only: supersample x supersample samples averaged into each pixel, and
  // colours from the continuous escape count.
  int supersample = 1;
  bool smooth = false;
  std::uint32_t firstFrame = 1;
  std::uint32_t lastFrame = 0;  // with frames: the last frame to render
  // For standard output ("-"): PNG unless --format bmp. A file's format is its extension.
  bool bmpToStdout = false;
  std::wstring output;
  // A deep view: --center, --width and what goes with them (decimal text as given).
  std::optional<std::string> center;
  std::optional<std::string> viewWidth;
  std::optional<int> iterations;
  std::optional<int> method;
  std::optional<std::string> juliaC;
  std::optional<std::string> z0;
  bool noBilinear = false;
  // Given only by --engine; a deep view from --center or --from.
  std::optional<ViewEngine> engine;
  // A deep zoom sequence's target view.
  std::optional<std::string> zoomToCenter;
  std::optional<std::string> zoomToWidth;
  std::optional<int> iterationsTo;
  bool HasDeepView() const {
    return center || viewWidth || iterations || method || juliaC || z0 || noBilinear;
  }
};

enum class RenderCommand { kRender, kHelp, kVersion, kListPalettes, kBadArguments };

struct RenderParse {
  RenderCommand command = RenderCommand::kBadArguments;
  std::string message;  // for kBadArguments: names the argument at fault
};

// args excludes the program name.
// The most workers --threads accepts.
constexpr int kMaxRenderThreads = 256;
// The largest --supersample: 256 samples a pixel.
constexpr int kMaxSupersample = 16;

RenderParse ParseRenderOptions(const std::vector<std::wstring>& args, RenderOptions* options);

const char* RenderUsage();
// "vortaxa-render 1.0.0" and a newline.
std::string RenderVersionLine();

// Whether a path names a PNG file: it ends in ".png", any letter case.
bool IsPngPath(const std::wstring& path);
bool IsBmpPath(const std::wstring& path);
// ASCII letters of path in any case; suffix in lower case.
bool EndsWithIgnoringCase(const std::wstring& path, std::wstring_view suffix);

// The OUTPUT that stands for standard output.
constexpr const wchar_t* kStdoutName = L"-";
// Whether the run writes PNG: by the name's extension, or for standard output by --format.
bool WritesPng(const RenderOptions& options);

// The type names in table order, "Hopalong, Quadruptwo, ..., Gingerbreadman".
std::string TypeNameList();
