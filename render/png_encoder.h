#pragma once
#include <vector>

#include "engine/picture.h"

// Encodes the picture as an 8-bit RGB PNG, through the platform's encoder:
// libpng natively (png_encoder_posix.cpp), WIC on Windows (png_encoder_win.cpp).
// False when the encoder fails; out is then unspecified.
bool EncodePng(const Picture& picture, std::vector<unsigned char>* out);
