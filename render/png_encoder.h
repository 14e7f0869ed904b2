#pragma once
#include <vector>

#include "engine/picture.h"

// Encodes the picture as an 8-bit RGB PNG with the given complete chunks
// (files/png_text.h) right after IHDR, before the image data, through the
// platform's encoder: zlib natively (png_encoder_posix.cpp), WIC on Windows
// (png_encoder_win.cpp). Natively the rows are compressed in bands shared
// among up to `threads` threads, and the bytes do not depend on that count.
// False when the encoder fails; out is then unspecified.
bool EncodePng(const Picture& picture, const std::vector<unsigned char>& chunks, int threads,
               std::vector<unsigned char>* out);
