#pragma once
#include <cstddef>
#include <string>

#include "engine/picture.h"

// Our loader of Windows bitmap files: the uncompressed forms that common
// programs write (1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, and
// BI_BITFIELDS for 16 and 32 bits; info headers of 40, 108 and 124 bytes;
// bottom-up and top-down rows). Everything else is refused.
//
// Safe on any input: reads only inside data, refuses a picture whose rows the
// data does not hold before allocating it, and works in time linear in the
// picture's size.

// Largest picture accepted, in pixels and per side.
constexpr long long kMaxBitmapPixels = 1LL << 25;
constexpr int kMaxBitmapSide = 1 << 15;
// Largest file LoadBitmapFile reads.
constexpr std::size_t kMaxBitmapFileBytes = 256u << 20;

// On success out holds the picture, row 0 at the top; on failure out is untouched.
bool DecodeBitmap(const unsigned char* data, std::size_t size, Picture* out);

// Reads and decodes a whole file; false (out untouched) when it cannot be
// read or is not a bitmap DecodeBitmap accepts.
bool LoadBitmapFile(const std::wstring& path, Picture* out);
