#pragma once
#include <string>
#include <vector>

class Fractal;

// What the renderer adds to a picture file's PNG: whole encoded chunks after
// the text chunks, and the side of the blocks of samples averaged into each
// pixel (1: the picture as drawn).
struct PngExtras {
  std::string view;  // a deep view's whole text, for its own chunk; empty for none
  std::vector<unsigned char> chunks;
  int boxFactor = 1;
};

// Saves the fractal's picture as a PNG file carrying its type and parameter
// text (files/png_text.h), as Fractal::SaveToFile saves a bitmap: the same
// picture and fields, written through a temporary file. Returns false with
// *reason set on failure; the target is then untouched.
bool SavePngFile(Fractal& fractal, const PngExtras& extras, const std::wstring& path,
                 std::string* reason);

// The bytes SavePngFile writes, for a destination that is no file. False when the encoder fails.
bool EncodePngFile(Fractal& fractal, const PngExtras& extras, std::vector<unsigned char>* png);
