#pragma once
#include <string>

#include "engine/file_result.h"

class Fractal;

// The slideshow over a folder of picture files, run inside a Fractal, and the
// numbered file name proposed for saving.
bool ProposeFileName(Fractal& fractal, wchar_t* buffer, int capacity);
// The same, numbered after the files in `folder` instead of the picture folder.
bool ProposeFileName(const Fractal& fractal, const std::wstring& folder, wchar_t* buffer,
                     int capacity);
FileResult StartSlideshow(Fractal& fractal, const std::wstring& path, unsigned timerId,
                          bool onlyThisType);
FileResult ShowNextSlide(Fractal& fractal);
bool StopSlideshow(Fractal& fractal);
int CompareFileNames(const std::wstring& a, const std::wstring& b);
