#pragma once
#include <string>

class Fractal;

// Saves the fractal's picture as a PNG file carrying its type and parameter
// text (files/png_text.h), as Fractal::SaveToFile saves a bitmap: the same
// picture and fields, written through a temporary file. Returns false with
// *reason set on failure; the target is then untouched.
bool SavePngFile(Fractal& fractal, const std::wstring& path, std::string* reason);
