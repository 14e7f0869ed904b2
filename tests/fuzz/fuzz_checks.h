#pragma once
// What the fuzzers check on every input, shared with the replay of their
// saved corpora in the unit tests. Each check returns false when an invariant
// breaks; crashes and out-of-bounds reads are the sanitizers' to find.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "complex/complex_parameter_text.h"
#include "engine/number_text.h"
#include "engine/palette.h"
#include "files/bitmap_decoder.h"
#include "files/bitmap_encoder.h"
#include "files/directory_listing.h"
#include "files/picture_file.h"
#include "files/png_text.h"
#include "files/slideshow.h"
#include "orbit/orbit_parameter_text.h"
#include "render/zoom_sequence.h"

namespace fuzz_checks {

// A decoded picture has the size its header gives, and comes back unchanged
// through the picture file's own 24-bit form.
inline bool BitmapDecoder(const std::uint8_t* data, std::size_t size) {
  Picture picture(1, 1);
  picture.SetPixel(0, 0, 0x00ABCDEF);
  if (!DecodeBitmap(data, size, &picture)) {
    return picture.Width() == 1 && picture.Height() == 1 && picture.Pixel(0, 0) == 0x00ABCDEF;
  }
  const auto w = static_cast<long long>(picture.Width());
  const auto h = static_cast<long long>(picture.Height());
  if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > kMaxBitmapPixels)
    return false;
  if (static_cast<long long>(picture.Pixels().size()) != w * h) return false;
  const std::vector<unsigned char> again =
      EncodeBitmap24(picture, picture.Width(), picture.Height());
  Picture decoded;
  return DecodeBitmap(again.data(), again.size(), &decoded) && decoded.Pixels() == picture.Pixels();
}

// The first two bytes choose the picture size; the whole input is the file.
inline bool FileTrailer(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return true;
  const int width = data[0] % 32;
  const int height = data[1] % 32;
  const int capacity = data[2];
  int type = -12345;
  std::wstring text = L"before";
  if (ReadFileTrailerFromMemory(data, size, width, height, &type, &text, capacity) != 1)
    return false;
  const long long offset = TrailerOffset(width, height);
  const bool typeRead = offset >= 0 && static_cast<unsigned long long>(offset) + 4 <= size;
  if (!typeRead && type != -12345) return false;
  if (text.size() > static_cast<std::size_t>(capacity / 2)) return false;
  if (text.find(L'\0') != std::wstring::npos) return false;
  return offset + 4 < static_cast<long long>(size) || text.empty();
}

// At most maxCount colours, nothing written past them, the same on a second run.
inline bool PaletteText(const std::uint8_t* data, std::size_t size) {
  constexpr int kMax = 64;
  Colorref first[kMax + 1];
  Colorref second[kMax + 1];
  first[kMax] = second[kMax] = 0xDEADBEEF;
  const char* text = reinterpret_cast<const char*>(data);
  const int count = ParsePaletteText(text, size, first, kMax);
  if (count < 0 || count > kMax || first[kMax] != 0xDEADBEEF) return false;
  if (ParsePaletteText(text, size, second, kMax) != count || second[kMax] != 0xDEADBEEF)
    return false;
  for (int i = 0; i < count; ++i) {
    if (first[i] != second[i] || (first[i] >> 24) != 0) return false;
  }
  return true;
}

inline std::wstring WideText(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
  return text;
}

// A text that parses formats to a text that parses back to the same text.
inline bool ComplexParameterText(const std::uint8_t* data, std::size_t size) {
  ComplexParameters parsed;
  if (!ParseComplexParameterText(WideText(data, size), &parsed)) return true;
  const std::wstring once = FormatComplexParameterText(parsed);
  ComplexParameters again;
  return ParseComplexParameterText(once, &again) && FormatComplexParameterText(again) == once;
}

inline bool OrbitParameterText(const std::uint8_t* data, std::size_t size) {
  OrbitParameters parsed{};
  if (!ParseOrbitParameterText(WideText(data, size), &parsed)) return true;
  const std::wstring once = FormatOrbitParameterText(parsed);
  OrbitParameters again{};
  return ParseOrbitParameterText(once, &again) && FormatOrbitParameterText(again) == once;
}

// Every number the scanner converts is finite, its position moves forward
// only over what it read, a failed conversion leaves the value alone, and a
// converted double reads back the same from its shortest exact form.
inline bool NumberText(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NumberScanner scan(text);
  std::size_t last = 0;
  for (int field = 0; field < 64 && scan.position() < text.size(); ++field) {
    const int kind = field % 4;
    bool converted = false;
    if (kind == 0) {
      double value = 0.25;
      converted = scan.Double(&value);
      if (!converted && value != 0.25) return false;
      if (converted) {
        if (!std::isfinite(value)) return false;
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.17g", value);
        double again = 0;
        if (!NumberScanner(exact).Double(&again) || again != value) return false;
      }
    } else if (kind == 1) {
      int value = 7;
      converted = scan.Int(&value);
      if (!converted && value != 7) return false;
    } else if (kind == 2) {
      unsigned value = 7;
      converted = scan.Unsigned(&value);
      if (!converted && value != 7) return false;
    } else {
      converted = scan.Literal(',');
    }
    if (scan.position() < last || scan.position() > text.size()) return false;
    if (!converted && !scan.Literal(text[scan.position() < text.size() ? scan.position() : 0])) {
      if (scan.position() < text.size()) return false;  // a literal of the next byte always matches
    }
    last = scan.position();
  }
  return true;
}

// The slideshow's listing rules: the first line is a name pattern, the other
// lines are names. A name matches itself and "*", matching ignores the case
// of ASCII letters, and the order of names is a strict total order.
inline bool SlideshowListing(const std::uint8_t* data, std::size_t size) {
  std::vector<std::wstring> lines(1);
  for (std::size_t i = 0; i < size && lines.size() <= 24; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else if (data[i] >= 0xF0 && i + 1 < size) {
      // Some characters beyond 16 bits, where the platforms' wchar_t differ.
      lines.back().push_back(
          static_cast<wchar_t>(0xD800 + ((data[i] & 0x0F) << 6) + (data[i + 1] & 0x3F)));
      ++i;
    } else {
      lines.back().push_back(static_cast<wchar_t>(data[i] >= 0x80 ? data[i] + 0x80 : data[i]));
    }
  }
  const std::wstring& pattern = lines[0];
  std::wstring upper = pattern;
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  std::vector<std::wstring> names(lines.begin() + 1, lines.end());
  for (const std::wstring& name : names) {
    if (MatchesNamePattern(pattern, name) != MatchesNamePattern(upper, name)) return false;
    if (!MatchesNamePattern(L"*", name)) return false;
    if (name.find_first_of(L"*?") == std::wstring::npos && !MatchesNamePattern(name, name))
      return false;
    if (CompareFileNames(name, name) != 0) return false;
  }
  for (const std::wstring& a : names) {
    for (const std::wstring& b : names) {
      const int ab = CompareFileNames(a, b);
      if (ab != -CompareFileNames(b, a) || (ab == 0) != (a == b)) return false;
    }
  }
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareFileNames(a, b) < 0;
  });
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (CompareFileNames(names[i - 1], names[i]) > 0) return false;
  }
  return true;
}

inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The chunk walker: the same answer twice; fields only from a whole file, the
// text within its capacity; in a file it accepts, any one bit flipped in a
// chunk's type, data or checksum gets it refused as damaged; ours inserted
// into an accepted file without fields read back as written.
inline bool PngChunks(const std::uint8_t* data, std::size_t size) {
  constexpr int kCapacity = 255;
  PngFields fields;
  const PngFieldsResult result = ReadPngFields(data, size, &fields, kCapacity);
  PngFields again;
  if (ReadPngFields(data, size, &again, kCapacity) != result) return false;
  if (result == PngFieldsResult::kRead &&
      (fields.text.size() > kCapacity / 2 || again.text != fields.text))
    return false;
  if (result != PngFieldsResult::kRead && result != PngFieldsResult::kNoFields) return true;
  if (!HasPngSignature(data, size)) return false;
  // The chunks' places, walked here on their own; the last is IEND.
  std::vector<std::size_t> starts;
  for (std::size_t at = 8; at + 12 <= size; at += 12 + BigEndian32(data + at)) starts.push_back(at);
  if (starts.empty()) return false;
  const std::size_t chunk = starts[(size > 8 ? data[8] : 0) % starts.size()];
  const std::size_t span = 8 + BigEndian32(data + chunk);  // type, data, checksum
  std::vector<std::uint8_t> flipped(data, data + size);
  flipped[chunk + 4 + (size * 7) % span] ^= static_cast<std::uint8_t>(1u << (size % 8));
  PngFields ignored;
  if (ReadPngFields(flipped.data(), size, &ignored, kCapacity) != PngFieldsResult::kDamaged)
    return false;
  if (result != PngFieldsResult::kNoFields) return true;
  std::vector<unsigned char> png(data, data + size);
  if (!InsertAfterHeader(&png, PictureTextChunks(7, std::wstring(L"1,2,3,4")))) return false;
  // The file's own parameter chunk, if any, comes later and is the one kept.
  PngFields inserted;
  return ReadPngFields(png.data(), png.size(), &inserted, kCapacity) == PngFieldsResult::kRead &&
         inserted.typeNumber == 7;
}

// The zoom planner: a target that a constant factor reaches gives both ends
// exactly, finite views between them, and sizes that change by one factor
// from frame to frame wherever the arithmetic is exact enough to tell.
inline bool ZoomSequence(const std::uint8_t* data, std::size_t size) {
  double values[8];
  std::uint32_t frames = 0;
  if (size < sizeof(values) + sizeof(frames)) return true;
  std::memcpy(values, data, sizeof(values));
  std::memcpy(&frames, data + sizeof(values), sizeof(frames));
  frames = frames % 64 + 2;
  const PlaneRect start{values[0], values[1], values[0] + std::fabs(values[2]),
                        values[1] + std::fabs(values[3])};
  const PlaneRect target{values[4], values[5], values[4] + std::fabs(values[6]),
                         values[5] + std::fabs(values[7])};
  for (const double v : {start.xmin, start.ymin, start.xmax, start.ymax, target.xmin, target.ymin,
                         target.xmax, target.ymax}) {
    if (!std::isfinite(v)) return true;
  }
  if (!ReachableByConstantFactor(start, target)) return true;
  const auto same = [](const PlaneRect& a, const PlaneRect& b) {
    return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
  };
  if (!same(SequenceFrameView(start, target, 1, frames), start) ||
      !same(SequenceFrameView(start, target, frames, frames), target))
    return false;
  const double q = (target.xmax - target.xmin) / (start.xmax - start.xmin);
  const double step = std::pow(q, 1.0 / (frames - 1));
  // Sizes far above the smallest normal number and far below the largest,
  // with corners that do not swamp them, keep the factor to many digits.
  const auto exact = [](const PlaneRect& v) {
    const double width = v.xmax - v.xmin;
    const double largest = std::fmax(std::fabs(v.xmin), std::fabs(v.xmax));
    return width > DBL_MIN * 1e20 && width < DBL_MAX * 1e-20 && width > largest * 1e-6;
  };
  PlaneRect previous = start;
  for (std::uint32_t k = 2; k <= frames; ++k) {
    const PlaneRect v = SequenceFrameView(start, target, k, frames);
    if (!std::isfinite(v.xmin) || !std::isfinite(v.xmax) || !std::isfinite(v.ymin) ||
        !std::isfinite(v.ymax))
      return false;
    const double ratio = (v.xmax - v.xmin) / (previous.xmax - previous.xmin);
    if (exact(v) && exact(previous) && std::fabs(1.0 - q) > 1e-6 &&
        std::fabs(ratio / step - 1.0) > 1e-6)
      return false;
    previous = v;
  }
  return true;
}

}  // namespace fuzz_checks
