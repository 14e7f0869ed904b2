#pragma once
// What the fuzzers check on every input, shared with the replay of their
// saved corpora in the unit tests. Each check returns false when an invariant
// breaks; crashes and out-of-bounds reads are the sanitizers' to find.
#include <cstddef>
#include <cstdint>
#include <string>

#include "complex/complex_parameter_text.h"
#include "engine/palette.h"
#include "files/bitmap_decoder.h"
#include "files/bitmap_encoder.h"
#include "files/picture_file.h"
#include "orbit/orbit_parameter_text.h"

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
  if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > kMaxBitmapPixels) return false;
  if (static_cast<long long>(picture.Pixels().size()) != w * h) return false;
  const std::vector<unsigned char> again = EncodeBitmap24(picture, picture.Width(), picture.Height());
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
  if (ReadFileTrailerFromMemory(data, size, width, height, &type, &text, capacity) != 1) return false;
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
  if (ParsePaletteText(text, size, second, kMax) != count || second[kMax] != 0xDEADBEEF) return false;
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

}  // namespace fuzz_checks
