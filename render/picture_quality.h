#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/palette.h"
#include "engine/picture.h"
#include "engine/view_window.h"

// What makes a picture smoother than the program draws it, for PNG output:
// the continuous escape count, and N x N samples averaged into each pixel.

// The escape-time iteration of a Mandelbrot or Julia picture, in double precision.
struct SmoothEscape {
  bool julia = false;  // Mandelbrot: z from (re0, im0), c the point; Julia: the reverse
  double re0 = 0;
  double im0 = 0;
  int maxIterations = 100;
};

// The continuous escape count of the point (x, y): the whole count n at which
// |z| passes a large bailout radius, less log2(log2 |z|) + 1, so that it
// grows smoothly across the bands of whole counts and is near the count of
// the usual escape at 2. Negative when the point does not escape.
double ContinuousEscapeCount(const SmoothEscape& escape, double x, double y);

// The same count from iteration first on, z = (zr, zi) the orbit's value
// tested there and (cr, ci) the constant: for an orbit followed elsewhere up
// to its escape at 2 (maxIterations and the bailout as above).
double ContinueEscapeCount(int first, double zr, double zi, double cr, double ci,
                           int maxIterations);

// The colour of a continuous count: between the palette's colours of its
// whole part and the next, by its fraction; black for a point that stays.
Colorref SmoothColor(const Palette& palette, double count);

// Every pixel of picture (the view's size) coloured by its continuous count,
// its rows shared among threads. done counts the pixels, for the progress line.
void PaintSmooth(const SmoothEscape& escape, const ViewWindow& view, const Palette& palette,
                 int threads, Picture* picture, std::atomic<std::uint64_t>* done);

// The continuous count of the pixel at (column, row).
using SmoothCounts = std::function<double(int column, int row)>;
// The same with each pixel's count from counts.
void PaintSmooth(const SmoothCounts& counts, const Palette& palette, int threads, Picture* picture,
                 std::atomic<std::uint64_t>* done);

// A picture factor times smaller on each side, each pixel the mean of a
// factor x factor block (each channel rounded to nearest). Sides not a
// multiple of factor are cut.
Picture BoxFilter(const Picture& big, int factor);
