#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "engine/colors.h"

// The owned colour table through which pictures cycle.
class Palette {
 public:
  Palette() = default;
  virtual ~Palette() = default;
  Palette(const Palette&) = delete;
  Palette& operator=(const Palette&) = delete;

  // n is taken as a 16-bit signed count; 1 on success, 2 (no table) when n is
  // not 1 to 32767 or memory runs out.
  virtual int SetColors(const Colorref* source, int n);
  // Reads up to maxCount colours of a palette file; returns how many. 0 without
  // touching the table when the path is empty, maxCount is 0 or the file cannot
  // be opened.
  virtual int LoadFile(const std::wstring& path, int maxCount);
  // The same from an open file, read once from where it stands.
  int LoadFrom(std::FILE* file, int maxCount);

  Colorref ColorAt(unsigned k) const {
    if (!colors || colorCount <= 0) return fallbackColor;
    return colors[k % static_cast<unsigned>(colorCount)];
  }

  std::unique_ptr<Colorref[]> colors;
  int colorCount = 0;
  Colorref fallbackColor = kBlack;
};

constexpr int kBuiltInColorCount = 255;
constexpr int kPaletteFileMaxColors = 4096;

// The 85-step ramp and the 255-entry blue-yellow-red-blue table built from it.
extern const unsigned char kBuiltInRamp[85];
void BuildBuiltInColors(Colorref (&table)[kBuiltInColorCount]);

// Parses palette text as "%hu %hu %hu\n" repeated: stops at the end, at the
// first place where three numbers cannot be read, or after maxCount colours.
// Exposed for the fuzzer; reads at most size bytes of data.
int ParsePaletteText(const char* data, std::size_t size, Colorref* out, int maxCount);
