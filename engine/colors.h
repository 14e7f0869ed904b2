/*
 * Packs three colour parts into one value and takes them out again: MakeRgb(1, 2, 3) gives
 * 0x00030201, and a part above 255 keeps only its low 8 bits.
 */
#pragma once
#include <cstdint>

// 0x00BBGGRR, red in the low byte; black is 0.
using Colorref = std::uint32_t;

constexpr Colorref kBlack = 0x00000000;
constexpr Colorref kWhite = 0x00FFFFFF;

constexpr Colorref MakeRgb(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned RedOf(Colorref c) { return c & 0xFFu; }
constexpr unsigned GreenOf(Colorref c) { return (c >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Colorref c) { return (c >> 16) & 0xFFu; }
