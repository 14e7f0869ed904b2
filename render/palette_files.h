#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/colors.h"

// The palette files the renderer reads, in three formats:
//   the program's own: numbers, three to a colour (any name but the two below);
//   GIMP palettes: a file that begins "GIMP Palette", or any file named *.gpl;
//   colour maps: *.map, a colour a line, the rest of a line a comment.
// The program's own Load Palette reads only the first (engine/palette.h).

// The colours of a palette file's bytes, at most kPaletteFileMaxColors of
// them; the name chooses the format. False with *fault set when a line is
// not a colour of its format or no colour is found.
bool ParsePaletteFile(const std::wstring& name, const unsigned char* data, std::size_t size,
                      std::vector<Colorref>* colors, std::string* fault);

// Where palettes are found by name: the installed palettes' folder beside the
// program, then the source tree's palettes/ when the program runs from its build folder.
std::vector<std::wstring> PaletteFolders();

// The path that --palette VALUE names: a word without a folder or an extension
// is looked up as a palette name in the folders first (NAME.pal, .gpl, .map);
// anything else, or a name not found, is a path as given.
std::wstring ResolvePalette(const std::wstring& value, const std::vector<std::wstring>& folders);

// The palettes in the folders, "name  path" a line, each name once (the first folder wins).
std::string PaletteListing(const std::vector<std::wstring>& folders);
