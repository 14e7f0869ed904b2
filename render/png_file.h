#pragma once
#include <string>
#include <vector>

class Fractal;

// Saves the fractal's picture as a PNG file carrying its type and parameter
// text (files/png_text.h), as Fractal::SaveToFile saves a bitmap: the same
// picture and fields, written through a temporary file. Returns false with
// *reason set on failure; the target is then untouched. moreChunks, whole
// encoded chunks, follow the two text chunks.
bool SavePngFile(Fractal& fractal, const std::vector<unsigned char>& moreChunks,
                 const std::wstring& path, std::string* reason);

// The bytes SavePngFile writes, for a destination that is no file. False when the encoder fails.
bool EncodePngFile(Fractal& fractal, const std::vector<unsigned char>& moreChunks,
                   std::vector<unsigned char>* png);
