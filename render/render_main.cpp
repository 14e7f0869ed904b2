/*
 * Runs the command line program: it gathers the arguments as wide strings, parses them, and either
 * prints the information asked for or hands the options to the renderer. Both entry points call
 * StopOnInterruption before reading any argument and then share Run, whose result is the exit
 * status. Requested text goes to standard output, messages about faults to standard error.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "render/interruption.h"
#include "render/palette_files.h"
#include "render/render_options.h"
#include "render/renderer.h"

namespace {

constexpr const char* kTryHelp = "Try 'vortaxa-render --help' for more information.\n";

int ListPalettes() {
  const std::vector<std::wstring> folders = PaletteFolders();
  const std::string listing = PaletteListing(folders);
  // Finding nothing counts as a file error, and the message names each folder searched.
  if (listing.empty()) {
    std::string searched;
    for (const std::wstring& folder : folders) searched += " " + ToUtf8(folder);
    std::fprintf(stderr, "vortaxa-render: no palettes found in:%s\n", searched.c_str());
    return kRenderFileError;
  }
  std::fputs(listing.c_str(), stdout);
  return kRenderDone;
}

int Run(const std::vector<std::wstring>& args) {
  RenderOptions options;
  const RenderParse parse = ParseRenderOptions(args, &options);
  switch (parse.command) {
    case RenderCommand::kHelp:
      std::fputs(RenderUsage(), stdout);
      return kRenderDone;
    case RenderCommand::kVersion:
      std::fputs(RenderVersionLine().c_str(), stdout);
      return kRenderDone;
    case RenderCommand::kListPalettes:
      return ListPalettes();
    case RenderCommand::kBadArguments:
      std::fprintf(stderr, "vortaxa-render: %s\n%s", parse.message.c_str(), kTryHelp);
      return kRenderBadArguments;
    case RenderCommand::kRender:
      break;
  }
  // Only kRender gets past the switch; the other commands have returned by now.
  const int status = RunRender(options, stderr);
  // The renderer's own argument faults (an unknown type name, a text the type does not apply).
  if (status == kRenderBadArguments) std::fputs(kTryHelp, stderr);
  return status;
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so that paths outside the ANSI code page survive.
int wmain(int argc, wchar_t** argv) {
  StopOnInterruption();
  std::vector<std::wstring> args;
  // argv[0] is the program's own name, so the arguments start at 1.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Run(args);
}
#else
int main(int argc, char** argv) {
  StopOnInterruption();
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromNativeBytes(argv[i]));
  return Run(args);
}
#endif
