#pragma once

// The nine types by number; any other number creates a Mandelbrot.
enum FractalTypeId : int {
  kHopalongId = 1,
  kQuadruptwoId = 2,
  kThreeplyId = 3,
  kChipId = 4,
  kMandelbrotId = 5,
  kJuliaId = 6,
  kMartinId = 7,
  kHenonId = 8,
  kGingerbreadmanId = 9,
};
