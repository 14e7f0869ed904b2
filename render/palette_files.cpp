/*
 * Turns a palette file's bytes into colours and finds palette files by name. ParsePaletteFile
 * picks the format, then either reads line by line through ParseLines, ReadColorLine and
 * ReadChannel, or hands the whole text to ParsePaletteText. PaletteFolders gives the order in
 * which ResolvePalette and PaletteListing go through the folders. No state is kept between calls.
 */
#include "render/palette_files.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/file_io.h"
#include "engine/palette.h"
#include "render/host.h"
#include "render/render_options.h"

namespace {

constexpr unsigned kMaxChannel = 255;
constexpr const wchar_t* kExtensions[] = {L".pal", L".gpl", L".map"};
constexpr std::string_view kGimpMagic = "GIMP Palette";
#ifdef _WIN32
constexpr const wchar_t* kSeparator = L"\\";
#else
constexpr const wchar_t* kSeparator = L"/";
#endif

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One decimal number 0-255 at *at, after blanks.
bool ReadChannel(std::string_view line, std::size_t* at, unsigned* value) {
  while (*at < line.size() && IsBlank(line[*at])) ++*at;
  std::size_t digits = 0;
  unsigned v = 0;
  while (*at < line.size() && line[*at] >= '0' && line[*at] <= '9') {
    v = v * 10 + static_cast<unsigned>(line[*at] - '0');
    // Tested at each digit, so v never passes 2559 and a long run of digits cannot overflow: "256"
    // fails at its 6.
    if (v > kMaxChannel) return false;
    ++*at;
    ++digits;
  }
  *value = v;
  // A number ends at a blank or the line's end: "12abc" is no colour.
  return digits > 0 && (*at == line.size() || IsBlank(line[*at]));
}

// What a line of a line format holds.
enum class LineKind { kNothing, kColor, kFault };

// Leaves what follows the third number unread: "255 0 0 Red" is a colour, but "255 0 0Red" is a
// fault, since ReadChannel wants a blank after the number. *color is set only with kColor.
LineKind ReadColorLine(std::string_view line, bool gimp, Colorref* color) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at == line.size() || line[at] == '#' || line[at] == ';') return LineKind::kNothing;
  // GIMP's header: "Name: ..." and "Columns: N".
  if (gimp && (line.substr(at).rfind("Name:", 0) == 0 || line.substr(at).rfind("Columns:", 0) == 0))
    return LineKind::kNothing;
  unsigned rgb[3];
  for (unsigned& channel : rgb) {
    if (!ReadChannel(line, &at, &channel)) return LineKind::kFault;
  }
  *color = MakeRgb(rgb[0], rgb[1], rgb[2]);
  return LineKind::kColor;
}

// Adds to *colors in file order and stops at the first fault or once kPaletteFileMaxColors are
// held, so lines past that limit are not checked. Colours read before a fault stay in *colors; the
// caller clears them.
bool ParseLines(std::string_view text, bool gimp, std::vector<Colorref>* colors,
                std::string* fault) {
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  if (gimp && text.rfind(kGimpMagic, 0) == 0) {
    // Without a newline, min turns npos into the text's size and start lands one past the end, so
    // the loop below does not run.
    start = std::min(text.find('\n'), text.size()) + 1;
    ++lineNumber;
  }
  while (start < text.size() && colors->size() < static_cast<std::size_t>(kPaletteFileMaxColors)) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    ++lineNumber;
    Colorref color = 0;
    switch (ReadColorLine(text.substr(start, end - start), gimp, &color)) {
      case LineKind::kColor:
        colors->push_back(color);
        break;
      case LineKind::kFault:
        *fault = "line " + std::to_string(lineNumber) +
                 ": expected a colour, three numbers 0 to 255 (red green blue)";
        return false;
      case LineKind::kNothing:
        break;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

bool ParsePaletteFile(const std::wstring& name, const unsigned char* data, std::size_t size,
                      std::vector<Colorref>* colors, std::string* fault) {
  colors->clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Either sign is enough: a .map file that begins with the magic is read as GIMP, and so is a
  // .gpl file without it.
  const bool gimp = text.rfind(kGimpMagic, 0) == 0 || EndsWithIgnoringCase(name, L".gpl");
  if (gimp || EndsWithIgnoringCase(name, L".map")) {
    if (!ParseLines(text, gimp, colors, fault)) {
      colors->clear();
      return false;
    }
  } else {
    // Sized to the limit first, because ParsePaletteText writes into the buffer, then cut to the
    // number it returns.
    colors->resize(kPaletteFileMaxColors);
    colors->resize(static_cast<std::size_t>(
        ParsePaletteText(text.data(), text.size(), colors->data(), kPaletteFileMaxColors)));
  }
  if (colors->empty()) {
    *fault = "no colour in it (a colour is three numbers 0 to 255: red green blue)";
    return false;
  }
  return true;
}

std::vector<std::wstring> PaletteFolders() {
  std::vector<std::wstring> folders;
  const std::wstring program = ExecutableFolder();
  if (!program.empty()) {
    // PREFIX/bin/vortaxa-render finds PREFIX/share/vortaxa/palettes.
    const std::size_t up = program.find_last_of(L"/\\");
    // From /usr/bin the prefix is /usr; a program folder with no separator goes up through ".."
    // instead.
    const std::wstring prefix =
        up == std::wstring::npos ? program + kSeparator + L".." : program.substr(0, up);
    folders.push_back(prefix + kSeparator + L"share" + kSeparator + L"vortaxa" + kSeparator +
                      L"palettes");
    folders.push_back(program + kSeparator + L"palettes");  // the Windows zip
  }
#ifdef VORTAXA_BUILD_DIR
  // Run from the build folder: the palettes of the sources it was built from.
  const std::wstring build = FromNativeBytes(VORTAXA_BUILD_DIR);
  if (!program.empty() && program.compare(0, build.size(), build) == 0) {
    folders.push_back(FromNativeBytes(VORTAXA_SOURCE_DIR) + L"/palettes");
  }
#endif
  return folders;
}

std::wstring ResolvePalette(const std::wstring& value, const std::vector<std::wstring>& folders) {
  if (value.find_first_of(L"/\\.") != std::wstring::npos) return value;
  for (const std::wstring& folder : folders) {
    // All three extensions are tried in one folder before the next: NAME.map in the first beats
    // NAME.pal in the second.
    for (const wchar_t* extension : kExtensions) {
      std::wstring path = folder;
      path.append(kSeparator).append(value).append(extension);
      if (OpenFile(path, "rb")) return path;
    }
  }
  return value;
}

std::string PaletteListing(const std::vector<std::wstring>& folders) {
  std::set<std::wstring> seen;
  std::string listing;
  for (const std::wstring& folder : folders) {
    std::vector<std::wstring> names = FileNamesIn(folder);
    // A directory yields its names in no fixed order; sorting keeps the listing steady from run to
    // run.
    std::sort(names.begin(), names.end());
    for (const std::wstring& file : names) {
      for (const wchar_t* extension : kExtensions) {
        if (!EndsWithIgnoringCase(file, extension)) continue;
        const std::wstring name = file.substr(0, file.size() - std::wcslen(extension));
        if (seen.insert(name).second) {
          std::wstring path = folder;
          path.append(kSeparator).append(file);
          listing.append(ToUtf8(name)).append("  ").append(ToUtf8(path)).append("\n");
        }
      }
    }
  }
  return listing;
}
