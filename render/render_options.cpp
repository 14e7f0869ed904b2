#include "render/render_options.h"

#include <limits>
#include <string>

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
      w * h > static_cast<std::uint64_t>(kMaxBitmapPixels)) {
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

RenderParse Bad(const std::string& message) { return {RenderCommand::kBadArguments, message}; }

// What an option's handler sees: the parse so far, and the option's value
// with the two ways of naming it in a message.
struct Parsing {
  RenderOptions options;
  bool help = false;
};
struct OptionValue {
  const std::wstring& text;
  const std::string& name;   // "--size"
  const std::string& shown;  // "--size 'bad'"
};
// An empty result, or the message of the fault.
using ApplyOption = std::string (*)(Parsing& parsing, const OptionValue& value);

struct OptionSpec {
  const wchar_t* name;
  bool takesValue;  // "--name VALUE" or "--name=VALUE"; otherwise the bare name only
  ApplyOption apply;
  const char* usage;  // the option's lines of the usage text
};

std::string ApplyType(Parsing& p, const OptionValue& v) {
  if (v.text.empty()) return v.shown + ": a type name or a number 1 to 9";
  if (v.text[0] >= L'0' && v.text[0] <= L'9') {
    std::uint64_t number = 0;
    if (!ParseUnsigned(v.text, 9, &number) || number == 0) {
      return v.shown + ": a type number is 1 to 9";
    }
    p.options.typeId = static_cast<int>(number);
    p.options.typeName.clear();
  } else {
    p.options.typeName = v.text;
  }
  return {};
}

std::string ApplySize(Parsing& p, const OptionValue& v) {
  if (ParseSize(v.text, &p.options.width, &p.options.height)) return {};
  return v.shown + ": expected WxH, each 1 to " + std::to_string(kMaxBitmapSide) + ", at most " +
         std::to_string(kMaxBitmapPixels) + " pixels";
}

std::string ApplyParams(Parsing& p, const OptionValue& v) {
  p.options.params = v.text;
  return {};
}

std::string ApplyFrom(Parsing& p, const OptionValue& v) {
  if (v.text.empty()) return v.name + " needs a file";
  p.options.fromPath = v.text;
  return {};
}

std::string ApplyPoints(Parsing& p, const OptionValue& v) {
  std::uint64_t number = 0;
  // 0 would be the program's endless orbit.
  if (!ParseUnsigned(v.text, std::numeric_limits<std::uint32_t>::max(), &number) || number == 0) {
    return v.shown + ": a count of 1 to 4294967295";
  }
  p.options.points = static_cast<std::uint32_t>(number);
  return {};
}

std::string ApplySeed(Parsing& p, const OptionValue& v) {
  std::uint64_t number = 0;
  if (!ParseUnsigned(v.text, std::numeric_limits<std::uint32_t>::max(), &number)) {
    return v.shown + ": a number 0 to 4294967295";
  }
  p.options.seed = static_cast<std::uint32_t>(number);
  return {};
}

std::string ApplyPalette(Parsing& p, const OptionValue& v) {
  if (v.text.empty()) return v.name + " needs a file";
  p.options.palettePath = v.text;
  return {};
}

std::string ApplyQuiet(Parsing& p, const OptionValue&) {
  p.options.quiet = true;
  return {};
}

std::string ApplyHelp(Parsing& p, const OptionValue&) {
  p.help = true;
  return {};
}

// Every option, once: its name, its handler and its lines of the usage text,
// in the order the usage lists them.
constexpr OptionSpec kOptions[] = {
    {L"--type", true, ApplyType,
     "  --type NAME|ID   a type name (any letter case) or a type number 1-9 (default Mandelbrot)\n"},
    {L"--size", true, ApplySize, "  --size WxH       surface size in pixels (default 240x268)\n"},
    {L"--params", true, ApplyParams,
     "  --params TEXT    the type's parameter text, as stored in the settings and picture files;\n"
     "                   without it, the type's default parameters and default view\n"},
    {L"--from", true, ApplyFrom,
     "  --from FILE.bmp  type and parameter text from a picture file's trailer, as opening it\n"
     "                   would (a file without one keeps the --type and applies no text)\n"},
    {L"--points", true, ApplyPoints,
     "  --points N       orbit types: stop after N points (default 1000000)\n"},
    {L"--seed", true, ApplySeed,
     "  --seed N         seed of the random colours (default: from the clock)\n"},
    {L"--palette", true, ApplyPalette,
     "  --palette FILE   palette file (default: the built-in table)\n"},
    {L"--quiet", false, ApplyQuiet, "  --quiet          no progress output\n"},
    {L"--help", false, ApplyHelp, "  --help           this text\n"},
};

const OptionSpec* FindOption(const std::wstring& name, bool takesValue) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.takesValue == takesValue && name == spec.name) return &spec;
  }
  return nullptr;
}

}  // namespace

RenderParse ParseRenderOptions(const std::vector<std::wstring>& args, RenderOptions* options) {
  Parsing p;
  RenderOptions& o = p.options;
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

    // A bare option is its whole argument; one with a value may carry it after "=".
    std::wstring value;
    const OptionSpec* spec = FindOption(arg, false);
    const std::size_t equals = spec != nullptr ? std::wstring::npos : arg.find(L'=');
    if (spec == nullptr) {
      if (equals != std::wstring::npos) {
        value = arg.substr(equals + 1);
        arg.resize(equals);
      }
      spec = FindOption(arg, true);
    }
    const std::string name = ToUtf8(arg);
    if (spec == nullptr) return Bad("unknown option " + name);
    if (spec->takesValue && equals == std::wstring::npos) {
      if (i + 1 >= args.size()) return Bad(name + " needs a value");
      value = args[++i];
    }
    const std::string shown = name + " '" + ToUtf8(value) + "'";
    const std::string fault = spec->apply(p, OptionValue{value, name, shown});
    if (!fault.empty()) return Bad(fault);
    if (p.help) return {RenderCommand::kHelp, ""};
  }
  if (!haveOutput) return Bad("missing OUTPUT.bmp");
  if (o.params && !o.fromPath.empty()) return Bad("--params and --from exclude each other");
  *options = std::move(o);
  return {RenderCommand::kRender, ""};
}

const char* RenderUsage() {
  static const std::string usage = [] {
    std::string text = "usage: vortaxa-render [options] OUTPUT.bmp\n";
    for (const OptionSpec& spec : kOptions) text += spec.usage;
    return text + "Exit status: 0 written, 1 a file could not be read or written, 2 bad arguments.\n";
  }();
  return usage.c_str();
}
