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

std::vector<unsigned char> EncodeBitmap24(const Picture& picture, int width, int height);

// The bytes of that bitmap part.
std::size_t Bitmap24Bytes(int width, int height);
// EncodeBitmap24 into out, Bitmap24Bytes(width, height) bytes that are 0
// already (the padding and the unused header fields are not written), its
// rows shared among up to `threads` threads.
void EncodeBitmap24Into(const Picture& picture, int width, int height, unsigned char* out,
                        int threads);
