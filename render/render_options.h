#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of vortaxa-render:
//   vortaxa-render [options] OUTPUT.bmp
// Parsing checks only the form of the arguments; whether a type name or a
// parameter text exists is for the renderer, which knows the type table.
struct RenderOptions {
  int typeId = 5;           // Mandelbrot
  std::wstring typeName;    // set when --type gave a name instead of a number
  int width = 240;
  int height = 268;
  std::optional<std::wstring> params;
  std::wstring fromPath;
  std::uint32_t points = 1000000;
  std::optional<std::uint32_t> seed;
  std::wstring palettePath;
  int threads = 0;  // escape-time workers; 0: one per processor
  bool quiet = false;
  std::wstring output;
};

enum class RenderCommand { kRender, kHelp, kBadArguments };

struct RenderParse {
  RenderCommand command = RenderCommand::kBadArguments;
  std::string message;  // for kBadArguments: names the argument at fault
};

// args excludes the program name.
// The most workers --threads accepts.
constexpr int kMaxRenderThreads = 256;

RenderParse ParseRenderOptions(const std::vector<std::wstring>& args, RenderOptions* options);

const char* RenderUsage();
