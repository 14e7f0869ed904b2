/*
 * Turns the command line into RenderOptions and builds the usage text, both from one table of
 * options. The parser walks the arguments, looks each option up in the table and lets its handler
 * write into a local Parsing; a handler returns an empty string, or the message that ends the
 * parse. Once all arguments are read, the output name and the combinations of options are checked.
 * The caller's options are written only when everything has passed.
 */
#include "render/render_options.h"

#include <limits>
#include <string_view>
#include <utility>

#include "complex/complex_fractal.h"
#include "complex/deep_view.h"
#include "engine/file_io.h"
#include "files/bitmap_decoder.h"
#include "resources/strings.h"
#include "types/fractal_types.h"
#include "vortaxa_version.h"

namespace {

// Bounds --frames and both ends of --frame-range, which keeps their casts to 32 bits exact.
constexpr std::uint64_t kMaxFrames = 999999;

// Decimal digits only, no sign or blanks: "2147483649" and "-1" are refused, not wrapped.
bool ParseUnsigned(const std::wstring& text, std::uint64_t limit, std::uint64_t* value) {
  // The largest 64-bit number has 20 digits. Leading zeros count towards the length as well.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - L'0');
    // Tested after each digit, so v is within the limit before it is multiplied again: even with
    // 4294967295, v * 10 + 9 is far from overflowing 64 bits. A limit of 200 refuses "2000" at its
    // last digit.
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

// Splits at the first x of either case, so "640x480" gives 640 and 480. "640x" fails on its empty
// half and "1x2x3" on the second x, which is no digit. The product is formed in 64 bits, and the
// outputs are written only after all the checks, so a refused size leaves them as they were.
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

// FIRST-LAST, 1 <= FIRST <= LAST.
bool ParseRange(const std::wstring& text, std::uint32_t* first, std::uint32_t* last) {
  // "5-" and "-5" fail on the empty half and "5-3" on the order, while "7-7" is a range of one
  // frame.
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

// Wraps a fault's message in the result that makes the program report it and stop.
RenderParse Bad(const std::string& message) { return {RenderCommand::kBadArguments, message}; }

// A result of kRender with an empty message means that no fault was found, here and in the other
// two checks of this kind. The first fault met is the one reported.
RenderParse CheckDeepCombination(const RenderOptions& o) {
  if (o.params)
    return Bad("--center, --width, --iterations, --method, --c and --z0 exclude --params");
  if (!o.fromPath.empty())
    return Bad("--center, --width, --iterations, --method, --c and --z0 exclude --from");
  // The centre alone gives no scale, and the width alone gives no place.
  if (!o.center || !o.viewWidth) return Bad("a deep view needs both --center and --width");
  if (o.zoomTo)
    return Bad("--zoom-to takes a parameter text; a deep view zooms by --zoom-to-center");
  return {RenderCommand::kRender, ""};
}

// Runs for every combination, not just for deep views, so that a --zoom-to-center without a deep
// view to start from is caught as well.
RenderParse CheckDeepZoom(const RenderOptions& o) {
  const bool target = o.zoomToCenter || o.zoomToWidth;
  // True when exactly one of the two was given.
  if (target && !(o.zoomToCenter && o.zoomToWidth))
    return Bad("--zoom-to-center and --zoom-to-width go together");
  if (target && !o.center) return Bad("--zoom-to-center needs a deep view (--center, --width)");
  if (o.iterationsTo && !target) return Bad("--iterations-to needs --zoom-to-center");
  return {RenderCommand::kRender, ""};
}

// The checks between options, once all are read.
RenderParse CheckCombination(RenderOptions& o, bool haveRange) {
  // Done before the general checks, so a deep view combined with --params or --from gets the
  // message that names the deep options.
  if (o.HasDeepView()) {
    if (RenderParse deep = CheckDeepCombination(o); deep.command != RenderCommand::kRender)
      return deep;
  }
  if (o.params && !o.fromPath.empty()) return Bad("--params and --from exclude each other");
  // Only the options are looked at, not the file: --from is enough to let --engine pass, whatever
  // the file turns out to hold.
  if (o.engine && !o.center && o.fromPath.empty())
    return Bad("--engine is for a deep view (--center and --width, or --from its PNG)");
  if (o.quiet && o.progress) return Bad("--quiet and --progress exclude each other");
  if (RenderParse deep = CheckDeepZoom(o); deep.command != RenderCommand::kRender) return deep;
  if (o.zoomToCenter) {
    // ApplyFrames stores 2 or more, so 0 means that --frames was not given.
    if (o.frames == 0) return Bad("--zoom-to-center and --frames go together");
  } else if (o.zoomTo.has_value() != (o.frames != 0)) {
    // Reached when exactly one of the two was given; both or neither is fine.
    return Bad("--zoom-to and --frames go together");
  }
  if (haveRange && o.frames == 0) return Bad("--frame-range needs --zoom-to and --frames");
  if (o.keepIterations && o.frames == 0)
    return Bad("--keep-iterations needs --zoom-to and --frames");
  if (o.frames != 0) {
    // Whenever frames is not 0, firstFrame and lastFrame leave here set: to the whole sequence, or
    // to a range that lies within it.
    if (!haveRange) {
      o.firstFrame = 1;
      o.lastFrame = o.frames;
    } else if (o.lastFrame > o.frames) {
      // ApplyFrameRange cannot test this, because --frames may follow it on the command line. With
      // 50 frames, 10-60 ends here.
      return Bad("--frame-range " + std::to_string(o.firstFrame) + "-" +
                 std::to_string(o.lastFrame) + ": beyond the " + std::to_string(o.frames) +
                 " frames");
    }
  }
  return {RenderCommand::kRender, ""};
}

// An empty name is left to the renderer, which reports it as the savers do.
std::string CheckOutput(const RenderOptions& o, bool formatGiven) {
  // Both cases return before the extension and --format are looked at, which is how --format stays
  // allowed for standard output.
  if (o.output == kStdoutName || o.output.empty()) return {};
  const std::string shown = "OUTPUT '" + ToUtf8(o.output) + "'";
  if (!IsPngPath(o.output) && !IsBmpPath(o.output)) {
    return shown +
           ": the name must end in .bmp or .png (any letter case), or be - for standard "
           "output";
  }
  // Refused even when the format agrees with the extension.
  if (formatGiven) return "--format is for OUTPUT -; a file's format is its extension";
  return {};
}

// A bitmap is the program's own picture, drawn as the program draws it.
std::string CheckPngOnly(const RenderOptions& o) {
  // A supersample of 1 asks for no averaging and passes for a bitmap too. When both options were
  // given, the message names --smooth.
  if ((o.supersample > 1 || o.smooth) && !WritesPng(o)) {
    return std::string(o.smooth ? "--smooth" : "--supersample") +
           " is for PNG output (OUTPUT.png, or - without --format bmp)";
  }
  return {};
}

// What an option's handler sees: the parse so far, and the option's value
// with the two ways of naming it in a message.
struct Parsing {
  // Filled in place by the handlers, and moved to the caller only after a faultless parse.
  RenderOptions options;
  // This flag and the next two are read right after each handler has run, and end the parse there.
  bool help = false;
  bool version = false;
  bool listPalettes = false;
  // Tells CheckCombination whether the frame range came from the user or has to be filled in.
  bool haveRange = false;
  // Kept beside bmpToStdout, which cannot tell "--format png" from no --format at all.
  bool formatGiven = false;
};
// Holds references to strings of the parsing loop, so it is good only during the handler's call; a
// handler copies what it keeps. For a bare option the text is empty.
struct OptionValue {
  const std::wstring& text;
  const std::string& name;   // "--size"
  const std::string& shown;  // "--size 'bad'"
};
// An empty result, or the message of the fault.
using ApplyOption = std::string (*)(Parsing& parsing, const OptionValue& value);

// One option of the command line. The name includes its dashes and is matched together with
// takesValue, so a row is found only in the form it is declared for.
struct OptionRow {
  const wchar_t* name;
  bool takesValue;  // "--name VALUE" or "--name=VALUE"; otherwise the bare name only
  ApplyOption apply;
  const char* usage;  // the option's lines of the usage text
};

// A leading digit makes the text a type number, checked here against the table; anything else is
// stored as a name without looking it up. "3x" is therefore a bad number, not an unknown name.
std::string ApplyType(Parsing& p, const OptionValue& v) {
  // The table's types are numbered from 1 to its size.
  const std::size_t typeCount = AllFractalTypes().size();
  const std::string numbers = "1 to " + std::to_string(typeCount);
  if (v.text.empty()) return v.shown + ": a type name or a number " + numbers;
  if (v.text[0] >= L'0' && v.text[0] <= L'9') {
    std::uint64_t number = 0;
    if (!ParseUnsigned(v.text, typeCount, &number) || number == 0) {
      return v.shown + ": a type number is " + numbers + "; the types are " + TypeNameList();
    }
    p.options.typeId = static_cast<int>(number);
    // Drops the name from an earlier --type, so that the later number replaces it.
    p.options.typeName.clear();
  } else {
    p.options.typeName = v.text;
  }
  return {};
}

std::string ApplySize(Parsing& p, const OptionValue& v) {
  if (ParseSize(v.text, &p.options.width, &p.options.height)) {
    // Tells a size from the command line apart from the default, since the size of a --from file
    // applies only when none was given.
    p.options.sizeGiven = true;
    return {};
  }
  return v.shown + ": expected WxH, each 1 to " + std::to_string(kMaxBitmapSide) + ", at most " +
         std::to_string(kMaxBitmapPixels) + " pixels";
}

// Takes any text, even an empty one, which still counts as given in the checks between options.
std::string ApplyParams(Parsing& p, const OptionValue& v) {
  p.options.params = v.text;
  return {};
}

std::string ApplyFrom(Parsing& p, const OptionValue& v) {
  // An empty path would look like no --from at all to CheckCombination, so it is refused here.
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
  // Unlike the counts, a seed may be 0.
  if (!ParseUnsigned(v.text, std::numeric_limits<std::uint32_t>::max(), &number)) {
    return v.shown + ": a number 0 to 4294967295";
  }
  p.options.seed = static_cast<std::uint32_t>(number);
  return {};
}

std::string ApplyPalette(Parsing& p, const OptionValue& v) {
  // Nothing else is checked here: the text may be a file or the name of an installed palette.
  if (v.text.empty()) return v.name + " needs a file";
  p.options.palettePath = v.text;
  return {};
}

std::string ApplyFormat(Parsing& p, const OptionValue& v) {
  // Lower case only, unlike the extensions of OUTPUT, which match in any letter case.
  if (v.text != L"bmp" && v.text != L"png") return v.shown + ": the formats are bmp and png";
  p.options.bmpToStdout = v.text == L"bmp";
  p.formatGiven = true;
  return {};
}

std::string ApplyZoomTo(Parsing& p, const OptionValue& v) {
  p.options.zoomTo = v.text;
  return {};
}

std::string ApplySupersample(Parsing& p, const OptionValue& v) {
  std::uint64_t number = 0;
  if (!ParseUnsigned(v.text, kMaxSupersample, &number) || number == 0) {
    return v.shown + ": a count of 1 to " + std::to_string(kMaxSupersample);
  }
  p.options.supersample = static_cast<int>(number);
  return {};
}

// Like the other handlers of bare options, this one just sets its flag and cannot fail.
std::string ApplySmooth(Parsing& p, const OptionValue&) {
  p.options.smooth = true;
  return {};
}

std::string ApplyKeepIterations(Parsing& p, const OptionValue&) {
  p.options.keepIterations = true;
  return {};
}

std::string ApplyFrames(Parsing& p, const OptionValue& v) {
  std::uint64_t number = 0;
  // One frame would have no zoom factor.
  if (!ParseUnsigned(v.text, kMaxFrames, &number) || number < 2) {
    return v.shown + ": a count of 2 to " + std::to_string(kMaxFrames);
  }
  p.options.frames = static_cast<std::uint32_t>(number);
  return {};
}

std::string ApplyFrameRange(Parsing& p, const OptionValue& v) {
  // Writes straight into the options, which ParseRange leaves alone when it fails. The comparison
  // with --frames waits until all arguments are read.
  if (!ParseRange(v.text, &p.options.firstFrame, &p.options.lastFrame)) {
    return v.shown + ": expected FIRST-LAST, 1 <= FIRST <= LAST";
  }
  p.haveRange = true;
  return {};
}

std::string ApplyThreads(Parsing& p, const OptionValue& v) {
  std::uint64_t number = 0;
  if (!ParseUnsigned(v.text, kMaxRenderThreads, &number) || number == 0) {
    return v.shown + ": a count of 1 to " + std::to_string(kMaxRenderThreads);
  }
  p.options.threads = static_cast<int>(number);
  return {};
}

// Shared by the options that take RE,IM. The split serves only as a check: its halves are dropped
// and the text is kept whole, so that a long decimal loses no digits to a binary number here.
std::string ApplyDecimalPair(const OptionValue& v, std::optional<std::string>* field) {
  std::string re;
  std::string im;
  if (!SplitDecimalPair(ToUtf8(v.text), &re, &im))
    return v.shown + ": expected RE,IM, two finite decimals";
  *field = ToUtf8(v.text);
  return {};
}

std::string ApplyCenter(Parsing& p, const OptionValue& v) {
  return ApplyDecimalPair(v, &p.options.center);
}
std::string ApplyJuliaC(Parsing& p, const OptionValue& v) {
  return ApplyDecimalPair(v, &p.options.juliaC);
}
std::string ApplyZ0(Parsing& p, const OptionValue& v) { return ApplyDecimalPair(v, &p.options.z0); }

// Takes the field to fill, so that --width and --zoom-to-width share one check and one message.
// The width stays text, as a value like 2.5e-700 is below the range of a double.
std::string ApplyViewWidth(Parsing&, const OptionValue& v, std::optional<std::string>* field) {
  const std::string text = ToUtf8(v.text);
  if (!IsDecimalText(text)) return v.shown + ": a finite decimal above zero, such as 2.5e-700";
  *field = text;
  return {};
}

// This overload has the signature of ApplyOption, so it is the one the table's --width row picks.
std::string ApplyViewWidth(Parsing& p, const OptionValue& v) {
  return ApplyViewWidth(p, v, &p.options.viewWidth);
}

// Shared by --iterations and --iterations-to.
std::string ApplyIterationCount(const OptionValue& v, std::optional<int>* field) {
  std::uint64_t number = 0;
  // The count ends up in an int, so the limit is the largest signed 32-bit number, 2147483647, and
  // not the unsigned one that --points and --seed use.
  constexpr std::uint64_t kMost = std::numeric_limits<std::int32_t>::max();
  if (!ParseUnsigned(v.text, kMost, &number) || number == 0) {
    return v.shown + ": a count of 1 to " + std::to_string(kMost);
  }
  *field = static_cast<int>(number);
  return {};
}

std::string ApplyIterations(Parsing& p, const OptionValue& v) {
  return ApplyIterationCount(v, &p.options.iterations);
}

// One of a few names into its value; the names listed in the message otherwise.
template <class T, std::size_t N>
std::string ApplyName(const OptionValue& v, const std::pair<const wchar_t*, T> (&names)[N],
                      const char* listed, std::optional<T>* field) {
  // The match is exact, letter case included, and the field stays as it was when no name fits. The
  // message comes from listed, not from the names, so the two have to be changed together.
  for (const auto& [name, value] : names) {
    if (v.text == name) {
      *field = value;
      return {};
    }
  }
  return v.shown + ": " + listed;
}

std::string ApplyMethod(Parsing& p, const OptionValue& v) {
  static const std::pair<const wchar_t*, int> kMethods[] = {
      {L"simple", kSimple}, {L"relief", kRelief}, {L"tesseral", kTesseral}};
  return ApplyName(v, kMethods, "simple, relief or tesseral", &p.options.method);
}

std::string ApplyZoomToCenter(Parsing& p, const OptionValue& v) {
  return ApplyDecimalPair(v, &p.options.zoomToCenter);
}

std::string ApplyZoomToWidth(Parsing& p, const OptionValue& v) {
  return ApplyViewWidth(p, v, &p.options.zoomToWidth);
}

std::string ApplyIterationsTo(Parsing& p, const OptionValue& v) {
  return ApplyIterationCount(v, &p.options.iterationsTo);
}

std::string ApplyNoBilinear(Parsing& p, const OptionValue&) {
  p.options.noBilinear = true;
  return {};
}

// "auto" is stored like the other names, so giving it explicitly also requires a deep view or
// --from.
std::string ApplyEngine(Parsing& p, const OptionValue& v) {
  static const std::pair<const wchar_t*, ViewEngine> kEngines[] = {
      {L"auto", ViewEngine::kAuto}, {L"double", ViewEngine::kDouble}, {L"deep", ViewEngine::kDeep}};
  return ApplyName(v, kEngines, "auto, double or deep", &p.options.engine);
}

std::string ApplyProgress(Parsing& p, const OptionValue&) {
  // The conflict with --quiet is judged after all arguments are read, so their order does not
  // matter.
  p.options.progress = true;
  return {};
}

std::string ApplyQuiet(Parsing& p, const OptionValue&) {
  p.options.quiet = true;
  return {};
}

std::string ApplyNoSync(Parsing& p, const OptionValue&) {
  // The one bare option that clears a flag instead of setting it.
  p.options.sync = false;
  return {};
}

// The parser stops as soon as this flag is set: a bad argument after --help goes unnoticed, while
// one before it is reported instead of the help.
std::string ApplyHelp(Parsing& p, const OptionValue&) {
  p.help = true;
  return {};
}

std::string ApplyListPalettes(Parsing& p, const OptionValue&) {
  p.listPalettes = true;
  return {};
}

std::string ApplyVersion(Parsing& p, const OptionValue&) {
  p.version = true;
  return {};
}

// Every option, once: its name, its handler and its lines of the usage text,
// in the order the usage lists them.
constexpr OptionRow kOptions[] = {
    {L"--type", true, ApplyType,
     "  --type NAME|ID   a type name (any letter case) or a type number {ids} (default "
     "Mandelbrot)\n"},
    {L"--size", true, ApplySize, "  --size WxH       surface size in pixels (default 240x268)\n"},
    {L"--params", true, ApplyParams,
     "  --params TEXT    the type's parameter text, as stored in the settings and picture files;\n"
     "                   without it, the type's default parameters and default view\n"},
    {L"--from", true, ApplyFrom,
     "  --from FILE      type and parameter text of a picture file written by this program,\n"
     "                   BMP (its trailer; a bitmap without one keeps the --type and applies\n"
     "                   no text) or PNG (its text chunk, which a PNG must have); also its\n"
     "                   size, and from a PNG of this renderer its palette and seed, each\n"
     "                   unless given\n"},
    {L"--center", true, ApplyCenter,
     "  --center RE,IM   a deep view of Mandelbrot or Julia: its centre, decimals of any length\n"},
    {L"--width", true, ApplyViewWidth,
     "  --width W        the deep view's real span, any decimal above zero (2.5e-700); the\n"
     "                   imaginary span follows the picture's shape\n"},
    {L"--iterations", true, ApplyIterations,
     "  --iterations N   the deep view's iteration limit, 1 to 2147483647 (default 200)\n"},
    {L"--method", true, ApplyMethod,
     "  --method NAME    the deep view's pixel order: simple, relief or tesseral (default "
     "relief)\n"},
    {L"--c", true, ApplyJuliaC,
     "  --c RE,IM        Julia's constant in a deep view (default -0.7,0.3)\n"},
    {L"--z0", true, ApplyZ0,
     "  --z0 RE,IM       Mandelbrot's start in a deep view (default 0,0)\n"},
    {L"--no-bilinear", false, ApplyNoBilinear,
     "  --no-bilinear    step every iteration of a deep view, skipping none by bilinear\n"
     "                   approximation or by the series all pixels start from: the same\n"
     "                   counts within rounding, slower\n"},
    {L"--engine", true, ApplyEngine,
     "  --engine NAME    what draws a deep view: auto (double precision while it keeps the\n"
     "                   pixels apart, the deep engine past that), double or deep (default "
     "auto)\n"},
    {L"--points", true, ApplyPoints,
     "  --points N       orbit types: stop after N points (default 1000000)\n"},
    {L"--seed", true, ApplySeed,
     "  --seed N         seed of the random colours (default: from the clock; 1 in a sequence)\n"},
    {L"--palette", true, ApplyPalette,
     "  --palette FILE|NAME  palette file (.pal, GIMP .gpl or .map), or the name of an\n"
     "                   installed palette (default: the built-in table)\n"},
    {L"--palettes", false, ApplyListPalettes,
     "  --palettes       list the installed palettes' names and files\n"},
    {L"--supersample", true, ApplySupersample,
     "  --supersample N  PNG: N x N samples averaged into each pixel, 1 to 16 (default 1)\n"},
    {L"--smooth", false, ApplySmooth,
     "  --smooth         PNG, Mandelbrot and Julia: colours from the continuous escape count,\n"
     "                   between the palette's colours, instead of bands\n"},
    {L"--format", true, ApplyFormat,
     "  --format bmp|png for OUTPUT -: the format on standard output (default png)\n"},
    {L"--zoom-to", true, ApplyZoomTo,
     "  --zoom-to TEXT   a zoom sequence to the view of this parameter text (its first four\n"
     "                   fields) and its iterations; the other parameters stay the start's\n"},
    {L"--zoom-to-center", true, ApplyZoomToCenter,
     "  --zoom-to-center RE,IM  with --zoom-to-width W: a zoom sequence from a deep view to\n"
     "                   this one, each frame's view in multiple precision\n"},
    {L"--zoom-to-width", true, ApplyZoomToWidth,
     "  --zoom-to-width W  the deep sequence's last width\n"},
    {L"--iterations-to", true, ApplyIterationsTo,
     "  --iterations-to N  the deep sequence's last iteration limit, reached by one factor\n"
     "                   from frame to frame (default: the limit stays)\n"},
    {L"--frames", true, ApplyFrames,
     "  --frames N       the sequence's number of frames, 2 to 999999, written as\n"
     "                   OUTPUT-0001.png ... (or .bmp); the first frame is the start view,\n"
     "                   the last the target view, each a constant zoom factor from the last\n"},
    {L"--keep-iterations", false, ApplyKeepIterations,
     "  --keep-iterations  escape-time types: the start's iteration count in every frame\n"
     "                   (without it the count goes from the start's to the target text's by\n"
     "                   a constant factor, as the view does)\n"},
    {L"--frame-range", true, ApplyFrameRange,
     "  --frame-range FIRST-LAST  only these frames of the sequence (numbered from 1)\n"},
    {L"--threads", true, ApplyThreads,
     "  --threads N      escape-time types: compute on N threads (default: one per processor\n"
     "                   the process may run on; 1 is the program's own calculation thread);\n"
     "                   the file is the same\n"},
    {L"--progress", false, ApplyProgress,
     "  --progress       the progress line even when standard error is not a terminal\n"},
    {L"--quiet", false, ApplyQuiet, "  --quiet          no progress line\n"},
    {L"--no-sync", false, ApplyNoSync,
     "  --no-sync        end without waiting for the disk to hold the file: faster, but a\n"
     "                   system crash soon after may lose it, or the file it replaced\n"},
    {L"--version", false, ApplyVersion, "  -V, --version    the program's name and version\n"},
    {L"--help", false, ApplyHelp, "  -h, --help       this text\n"},
};

// Matches whole names only, with no abbreviations, and returns a row of the static table, or null.
// Because the form has to match too, "--quiet=1" finds nothing: with its "=1" it is no bare
// option, and "--quiet" is no option with a value.
const OptionRow* FindOption(const std::wstring& name, bool takesValue) {
  for (const OptionRow& option : kOptions) {
    if (option.takesValue == takesValue && name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

// Options and OUTPUT may come in any order, and the first fault ends the parse. A repeated option
// simply runs its handler again, so a later value replaces an earlier one. *options is written
// only when the result is kRender; for any other command it keeps what the caller had in it.
RenderParse ParseRenderOptions(const std::vector<std::wstring>& args, RenderOptions* options) {
  Parsing p;
  RenderOptions& o = p.options;
  bool haveOutput = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A copy, because the "=VALUE" part is cut off it further down.
    std::wstring arg = args[i];
    // A lone "-" is too short for this branch and goes on to become OUTPUT, meaning standard
    // output. After "--", a name such as "-x" gets past as well.
    if (!optionsEnded && arg.size() >= 2 && arg[0] == L'-' && arg[1] != L'-') {
      // Never a file name: "-h" would otherwise become a picture called "-h".
      if (arg == L"-h") return {RenderCommand::kHelp, ""};
      if (arg == L"-V") return {RenderCommand::kVersion, ""};
      return Bad("unknown option " + ToUtf8(arg));
    }
    // An empty argument lands here too and is kept as OUTPUT; haveOutput, not the text, records
    // that one was given.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, L"--") != 0) {
      if (haveOutput) return Bad("unexpected argument '" + ToUtf8(arg) + "': only one OUTPUT file");
      o.output = arg;
      haveOutput = true;
      continue;
    }
    // Only the first "--" gets here. A second one is taken as OUTPUT by the branch above.
    if (arg == L"--") {
      optionsEnded = true;
      continue;
    }

    // A bare option is its whole argument; one with a value may carry it after "=".
    std::wstring value;
    // The bare options are tried first, with the argument uncut; npos in equals then means that
    // there is nothing to split.
    const OptionRow* option = FindOption(arg, false);
    const std::size_t equals = option != nullptr ? std::wstring::npos : arg.find(L'=');
    if (option == nullptr) {
      if (equals != std::wstring::npos) {
        // Cut at the first "=", so "--params=a=b" is --params with the value "a=b".
        value = arg.substr(equals + 1);
        arg.resize(equals);
      }
      option = FindOption(arg, true);
    }
    const std::string name = ToUtf8(arg);
    if (option == nullptr) return Bad("unknown option " + name);
    // Judged by the "=" and not by an empty value: "--params=" passes an empty text and does not
    // swallow the next argument.
    if (option->takesValue && equals == std::wstring::npos) {
      if (i + 1 >= args.size()) return Bad(name + " needs a value");
      // Takes the next argument whatever it looks like, so "--center -0.5,0" works although the
      // value starts with a dash. The increment keeps the loop from reading it again as an option.
      value = args[++i];
    }
    const std::string shown = name + " '" + ToUtf8(value) + "'";
    const std::string fault = option->apply(p, OptionValue{value, name, shown});
    if (!fault.empty()) return Bad(fault);
    // Answered at once, without asking for an OUTPUT or reading the remaining arguments.
    if (p.help) return {RenderCommand::kHelp, ""};
    if (p.version) return {RenderCommand::kVersion, ""};
    if (p.listPalettes) return {RenderCommand::kListPalettes, ""};
  }
  // From here on the checks need the complete set of options, since any of them may come after the
  // one it conflicts with.
  if (!haveOutput) return Bad("missing OUTPUT.bmp or OUTPUT.png");
  if (const std::string fault = CheckOutput(o, p.formatGiven); !fault.empty()) return Bad(fault);
  if (const std::string fault = CheckPngOnly(o); !fault.empty()) return Bad(fault);
  RenderParse combination = CheckCombination(o, p.haveRange);
  // The move comes after CheckCombination, which may have filled in the frame range.
  if (combination.command == RenderCommand::kRender) *options = std::move(o);
  return combination;
}

const char* RenderUsage() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // and callers must not free it.
  static const std::string usage = [] {
    std::string text = "usage: vortaxa-render [options] OUTPUT.bmp|OUTPUT.png|-\n";
    for (const OptionRow& option : kOptions) text += option.usage;
    // The type numbers from the table, so that a new type shows without an edit here.
    const std::string mark = "{ids}";
    // The mark stands in the --type row. It has to stay somewhere in the table's text: without it,
    // find gives npos and replace throws.
    text.replace(text.find(mark), mark.size(), "1-" + std::to_string(AllFractalTypes().size()));
    return text +
           "OUTPUT is written as BMP or PNG by its extension (any letter case); - writes the\n"
           "picture, or a sequence's frames one after another, to standard output.\n"
           "Types: " +
           TypeNameList() +
           ".\n"
           "Exit status: 0 written, 1 a file could not be read or written, 2 bad arguments,\n"
           "128 + N stopped by signal N (130 for Ctrl-C).\n"
           "The parameter texts, the palettes' folder and more: man vortaxa-render\n";
  }();
  return usage.c_str();
}

std::string RenderVersionLine() { return std::string("vortaxa-render ") + VORTAXA_VERSION + "\n"; }

// Folds only A to Z, and only in the path, so the suffix must be passed in lower case. "Shot.PNG"
// matches ".png", and so does a name that is nothing but ".png".
bool EndsWithIgnoringCase(const std::wstring& path, std::wstring_view suffix) {
  if (path.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // Counted from the end: with 8 characters in the path and 4 in the suffix, the comparison
    // starts at index 4.
    wchar_t c = path[path.size() - suffix.size() + i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

bool IsPngPath(const std::wstring& path) { return EndsWithIgnoringCase(path, L".png"); }
bool IsBmpPath(const std::wstring& path) { return EndsWithIgnoringCase(path, L".bmp"); }

bool WritesPng(const RenderOptions& options) {
  // Standard output has no extension to go by, so --format decides there.
  if (options.output == kStdoutName) return !options.bmpToStdout;
  return IsPngPath(options.output);
}

// Joins the names in the table's order, as they appear in the usage text and in the message about
// a bad type number.
std::string TypeNameList() {
  std::string list;
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    const wchar_t* name = LoadStringText(info.nameStringId);
    // A type without a name text is left out, so the list can be shorter than the range of type
    // numbers.
    if (name == nullptr) continue;
    if (!list.empty()) list += ", ";
    list += ToUtf8(name);
  }
  return list;
}
