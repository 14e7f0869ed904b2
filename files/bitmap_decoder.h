#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/picture.h"

// Our loader of Windows bitmap files: the forms that common programs write
// (1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, BI_BITFIELDS for 16 and 32
// bits, and the run-length forms RLE8 and RLE4, bottom-up; info headers of 40,
// 108 and 124 bytes; bottom-up and top-down rows). Everything else is refused.
//
// Safe on any input: reads only inside data, refuses a picture whose rows the
// data does not hold before allocating it, and works in time linear in the
// picture's size.

// Largest picture accepted, in pixels and per side.
constexpr long long kMaxBitmapPixels = 1LL << 25;
constexpr int kMaxBitmapSide = 1 << 15;
// Largest file LoadBitmapFile reads: the largest 32-bit picture, with room for
// headers, colour table and trailer.
constexpr std::size_t kMaxBitmapFileBytes =
    static_cast<std::size_t>(kMaxBitmapPixels) * 4 + (1u << 20);

// On success out holds the picture, row 0 at the top; on failure out is untouched.
bool DecodeBitmap(const unsigned char* data, std::size_t size, Picture* out);

// Reads a whole file once and decodes it; false (out untouched) when it cannot
// be read or is not a bitmap DecodeBitmap accepts, with errno telling which
// (kFileIsNotBitmap). A file that does not start like a bitmap is refused
// after its first bytes. bytes, when given, receives the file's bytes.
bool LoadBitmapFile(const std::wstring& path, Picture* out,
                    std::vector<unsigned char>* bytes = nullptr);
