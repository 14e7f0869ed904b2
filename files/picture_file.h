#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_result.h"
#include "engine/geometry.h"
#include "engine/picture.h"
#include "engine/view_window.h"

class Fractal;

// The picture file: a 24-bit bitmap (files/bitmap_encoder.h) followed by a
// trailer of the fractal's type number (4 bytes, little-endian) and its
// parameter text (UTF-16LE with its terminating zero, at most 254 bytes).
// Fractal::SaveToFile and Fractal::LoadFromFile live in picture_file.cpp.

// What a save writes besides the encoding of the pixels: the picture as it is
// at this moment (the calculation may be drawing), the type number, and the
// parameter text, none when the settings value was not readable. Calls
// SaveParameters first, as a save does.
struct PictureFileText {
  int typeNumber = 0;
  std::optional<std::wstring> parameters;
};
struct PictureFileFields : PictureFileText {
  Picture picture;
};
PictureFileFields GatherPictureFileFields(Fractal& fractal);
// The same without the picture.
PictureFileText GatherPictureFileText(Fractal& fractal);
// The bytes that Fractal::SaveToFile writes, for a destination that is no file.
std::vector<unsigned char> PictureFileBytes(Fractal& fractal);

// A picture file read once and decoded, for Fractal::ShowPictureFile.
struct PictureFile {
  Picture picture;
  std::vector<unsigned char> bytes;  // the whole file, trailer included
};
// false, with errno telling why (kFileIsNotBitmap among others), when the
// file cannot be read or is no bitmap that the decoder accepts.
bool ReadPictureFile(const std::wstring& path, PictureFile* file);

// Where the trailer of a picture of width x height begins: 58 + height * row
// bytes. -1 when that is not a position a file can have.
long long TrailerOffset(int width, int height);

// Reads the trailer of the file whose picture has the given size. Returns
// kFileNotFound when the file cannot be opened, else kFileSuccess. Nothing is checked: when the
// seek succeeds, *typeNumber is replaced only if 4 bytes could be read, and *text becomes the
// UTF-16 units of up to capacityBytes bytes that follow, up to the first zero unit (empty when the
// file ends before them).
FileResult ReadFileTrailer(const std::wstring& path, int width, int height, int* typeNumber,
                           std::wstring* text, int capacityBytes);
// The same over a file's bytes in memory.
FileResult ReadFileTrailerFromMemory(const unsigned char* data, std::size_t size, int width,
                                     int height, int* typeNumber, std::wstring* text,
                                     int capacityBytes);

// The zoom transition between two opened pictures.
// Whether view `part` lies inside view `whole` (edges may coincide).
bool ViewLiesInside(const ViewWindow& part, const ViewWindow& whole);
// The pixel rectangle that `part` covers within the picture of `whole`, each
// edge truncated toward zero. False when an edge is not a finite value that
// fits an int (degenerate or absurd views).
bool ViewRectWithin(const ViewWindow& part, const ViewWindow& whole, PixelRect* rect);

// The folder that a save remembers: path (at most 259 characters) cut at its
// last separator, or the whole path when it has none.
std::wstring PictureFolderOf(const std::wstring& path);
