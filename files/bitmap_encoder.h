#pragma once
#include <cstddef>
#include <vector>

#include "engine/picture.h"

// The bitmap part of a picture file: the 14-byte file header, the 40-byte
// information header and one spare colour-table entry (58 bytes), then
// height rows of BitmapRowBytes(width) bytes, bottom row first, each pixel
// blue, green, red, each row zero-padded to 4 bytes. Pixels outside the
// picture are written black.
constexpr int kBitmapHeaderBytes = 58;

// spareCapacity: bytes the caller will append, reserved at once.
std::vector<unsigned char> EncodeBitmap24(const Picture& picture, int width, int height,
                                          std::size_t spareCapacity = 0);
