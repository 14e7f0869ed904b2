#include "render/render_options.h"

#include <limits>

#include "engine/file_io.h"
#include "files/bitmap_decoder.h"
#include "vortaxa_version.h"

namespace {

constexpr std::uint64_t kMaxFrames = 999999;

// Decimal digits only, no sign or blanks: "2147483649" and "-1" are refused, not wrapped.
bool ParseUnsigned(const std::wstring& text, std::uint64_t limit, std::uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - L'0');
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

bool ParseSize(const std::wstring& text, int* width, int* height) {
  const std::size_t x = text.find_first_of(L"xX");
  if (x == std::wstring::npos) return false;
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (!ParseUnsigned(text.substr(0, x), kMaxBitmapSide, &w) ||
      !ParseUnsigned(text.substr(x + 1), kMaxBitmapSide, &h) || w == 0 || h == 0 ||
      static_cast<long long>(w * h) > kMaxBitmapPixels) {
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// FIRST-LAST, 1 <= FIRST <= LAST.
bool ParseRange(const std::wstring& text, std::uint32_t* first, std::uint32_t* last) {
  const std::size_t dash = text.find(L'-');
  if (dash == std::wstring::npos) return false;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (!ParseUnsigned(text.substr(0, dash), kMaxFrames, &a) ||
      !ParseUnsigned(text.substr(dash + 1), kMaxFrames, &b) || a == 0 || b < a) {
    return false;
  }
  *first = static_cast<std::uint32_t>(a);
  *last = static_cast<std::uint32_t>(b);
  return true;
}

RenderParse Bad(const std::string& message) { return {RenderCommand::kBadArguments, message}; }

// The checks between options, once all are read.
RenderParse CheckCombination(RenderOptions& o, bool haveRange) {
  if (o.params && !o.fromPath.empty()) return Bad("--params and --from exclude each other");
  if (o.quiet && o.progress) return Bad("--quiet and --progress exclude each other");
  if (o.zoomTo.has_value() != (o.frames != 0)) return Bad("--zoom-to and --frames go together");
  if (haveRange && o.frames == 0) return Bad("--frame-range needs --zoom-to and --frames");
  if (o.frames != 0) {
    if (!haveRange) {
      o.firstFrame = 1;
      o.lastFrame = o.frames;
    } else if (o.lastFrame > o.frames) {
      return Bad("--frame-range " + std::to_string(o.firstFrame) + "-" +
                 std::to_string(o.lastFrame) + ": beyond the " + std::to_string(o.frames) +
                 " frames");
    }
  }
  return {RenderCommand::kRender, ""};
}

}  // namespace

RenderParse ParseRenderOptions(const std::vector<std::wstring>& args, RenderOptions* options) {
  RenderOptions o;
  bool haveOutput = false;
  bool haveRange = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::wstring arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, L"--") != 0) {
      if (haveOutput) return Bad("unexpected argument '" + ToUtf8(arg) + "': only one OUTPUT file");
      o.output = arg;
      haveOutput = true;
      continue;
    }
    if (arg == L"--") {
      optionsEnded = true;
      continue;
    }
    if (arg == L"--help") return {RenderCommand::kHelp, ""};
    if (arg == L"--version") return {RenderCommand::kVersion, ""};
    if (arg == L"--quiet") {
      o.quiet = true;
      continue;
    }
    if (arg == L"--progress") {
      o.progress = true;
      continue;
    }

    // Every other option takes a value: "--name VALUE" or "--name=VALUE".
    std::wstring value;
    const std::size_t equals = arg.find(L'=');
    if (equals != std::wstring::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const std::string name = ToUtf8(arg);
    if (arg != L"--type" && arg != L"--size" && arg != L"--params" && arg != L"--from" &&
        arg != L"--points" && arg != L"--seed" && arg != L"--palette" && arg != L"--zoom-to" &&
        arg != L"--frames" && arg != L"--frame-range" &&
        arg != L"--threads") {
      return Bad("unknown option " + name);
    }
    if (equals == std::wstring::npos) {
      if (i + 1 >= args.size()) return Bad(name + " needs a value");
      value = args[++i];
    }
    const std::string shown = name + " '" + ToUtf8(value) + "'";

    std::uint64_t number = 0;
    if (arg == L"--type") {
      if (value.empty()) return Bad(shown + ": a type name or a number 1 to 9");
      if (value[0] >= L'0' && value[0] <= L'9') {
        if (!ParseUnsigned(value, 9, &number) || number == 0) {
          return Bad(shown + ": a type number is 1 to 9");
        }
        o.typeId = static_cast<int>(number);
        o.typeName.clear();
      } else {
        o.typeName = value;
      }
    } else if (arg == L"--size") {
      if (!ParseSize(value, &o.width, &o.height)) {
        return Bad(shown + ": expected WxH, each 1 to " + std::to_string(kMaxBitmapSide) +
                   ", at most " + std::to_string(kMaxBitmapPixels) + " pixels");
      }
    } else if (arg == L"--params") {
      o.params = value;
    } else if (arg == L"--from") {
      if (value.empty()) return Bad(name + " needs a file");
      o.fromPath = value;
    } else if (arg == L"--points") {
      // 0 would be the program's endless orbit.
      if (!ParseUnsigned(value, std::numeric_limits<std::uint32_t>::max(), &number) || number == 0) {
        return Bad(shown + ": a count of 1 to 4294967295");
      }
      o.points = static_cast<std::uint32_t>(number);
    } else if (arg == L"--seed") {
      if (!ParseUnsigned(value, std::numeric_limits<std::uint32_t>::max(), &number)) {
        return Bad(shown + ": a number 0 to 4294967295");
      }
      o.seed = static_cast<std::uint32_t>(number);
    } else if (arg == L"--zoom-to") {
      o.zoomTo = value;
    } else if (arg == L"--frames") {
      // One frame would have no zoom factor.
      if (!ParseUnsigned(value, kMaxFrames, &number) || number < 2) {
        return Bad(shown + ": a count of 2 to " + std::to_string(kMaxFrames));
      }
      o.frames = static_cast<std::uint32_t>(number);
    } else if (arg == L"--frame-range") {
      if (!ParseRange(value, &o.firstFrame, &o.lastFrame)) {
        return Bad(shown + ": expected FIRST-LAST, 1 <= FIRST <= LAST");
      }
      haveRange = true;
    } else if (arg == L"--threads") {
      if (!ParseUnsigned(value, kMaxRenderThreads, &number) || number == 0) {
        return Bad(shown + ": a count of 1 to " + std::to_string(kMaxRenderThreads));
      }
      o.threads = static_cast<int>(number);
    } else {  // --palette
      if (value.empty()) return Bad(name + " needs a file");
      o.palettePath = value;
    }
  }
  if (!haveOutput) return Bad("missing OUTPUT.bmp or OUTPUT.png");
  const RenderParse combination = CheckCombination(o, haveRange);
  if (combination.command != RenderCommand::kRender) return combination;
  *options = std::move(o);
  return combination;
}

const char* RenderUsage() {
  return "usage: vortaxa-render [options] OUTPUT.bmp|OUTPUT.png\n"
         "  --type NAME|ID   a type name (any letter case) or a type number 1-9 (default Mandelbrot)\n"
         "  --size WxH       surface size in pixels (default 240x268)\n"
         "  --params TEXT    the type's parameter text, as stored in the settings and picture files;\n"
         "                   without it, the type's default parameters and default view\n"
         "  --from FILE      type and parameter text of a picture file written by this program,\n"
         "                   BMP (its trailer; a bitmap without one keeps the --type and applies\n"
         "                   no text) or PNG (its text chunk, which a PNG must have)\n"
         "  --points N       orbit types: stop after N points (default 1000000)\n"
         "  --seed N         seed of the random colours (default: from the clock; 1 in a sequence)\n"
         "  --palette FILE   palette file (default: the built-in table)\n"
         "  --zoom-to TEXT   a zoom sequence to the view of this parameter text (its first four\n"
         "                   fields; the other parameters stay those of the start view)\n"
         "  --frames N       the sequence's number of frames, 2 to 999999, written as\n"
         "                   OUTPUT-0001.png ... (or .bmp); the first frame is the start view,\n"
         "                   the last the target view, each a constant zoom factor from the last\n"
         "  --frame-range FIRST-LAST  only these frames of the sequence (numbered from 1)\n"
         "  --threads N      escape-time types: compute on N threads (default: one per processor;\n"
         "                   1 is the program's own calculation thread); the file is the same\n"
         "  --progress       the progress line even when standard error is not a terminal\n"
         "  --quiet          no progress line\n"
         "  --version        the program's name and version\n"
         "  --help           this text\n"
         "An OUTPUT ending in .png (any letter case) is written as PNG, any other name as BMP.\n"
         "Exit status: 0 written, 1 a file could not be read or written, 2 bad arguments.\n";
}

std::string RenderVersionLine() { return std::string("vortaxa-render ") + VORTAXA_VERSION + "\n"; }

bool IsPngPath(const std::wstring& path) {
  static const wchar_t kSuffix[] = L".png";
  constexpr std::size_t kLength = 4;
  if (path.size() < kLength) return false;
  for (std::size_t i = 0; i < kLength; ++i) {
    wchar_t c = path[path.size() - kLength + i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != kSuffix[i]) return false;
  }
  return true;
}
