#include "render/render_options.h"

#include <limits>

#include "engine/file_io.h"
#include "files/bitmap_decoder.h"

namespace {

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

RenderParse Bad(const std::string& message) { return {RenderCommand::kBadArguments, message}; }

}  // namespace

RenderParse ParseRenderOptions(const std::vector<std::wstring>& args, RenderOptions* options) {
  RenderOptions o;
  bool haveOutput = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::wstring arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, L"--") != 0) {
      if (haveOutput) return Bad("unexpected argument '" + ToUtf8(arg) + "': only one OUTPUT.bmp");
      o.output = arg;
      haveOutput = true;
      continue;
    }
    if (arg == L"--") {
      optionsEnded = true;
      continue;
    }
    if (arg == L"--help") return {RenderCommand::kHelp, ""};
    if (arg == L"--quiet") {
      o.quiet = true;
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
        arg != L"--points" && arg != L"--seed" && arg != L"--palette" && arg != L"--threads") {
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
  if (!haveOutput) return Bad("missing OUTPUT.bmp");
  if (o.params && !o.fromPath.empty()) return Bad("--params and --from exclude each other");
  *options = std::move(o);
  return {RenderCommand::kRender, ""};
}

const char* RenderUsage() {
  return "usage: vortaxa-render [options] OUTPUT.bmp\n"
         "  --type NAME|ID   a type name (any letter case) or a type number 1-9 (default Mandelbrot)\n"
         "  --size WxH       surface size in pixels (default 240x268)\n"
         "  --params TEXT    the type's parameter text, as stored in the settings and picture files;\n"
         "                   without it, the type's default parameters and default view\n"
         "  --from FILE.bmp  type and parameter text from a picture file's trailer, as opening it\n"
         "                   would (a file without one keeps the --type and applies no text)\n"
         "  --points N       orbit types: stop after N points (default 1000000)\n"
         "  --seed N         seed of the random colours (default: from the clock)\n"
         "  --palette FILE   palette file (default: the built-in table)\n"
         "  --threads N      escape-time types: compute on N threads (default: one per processor;\n"
         "                   1 is the program's own calculation thread); the file is the same\n"
         "  --quiet          no progress output\n"
         "  --help           this text\n"
         "Exit status: 0 written, 1 a file could not be read or written, 2 bad arguments.\n";
}
