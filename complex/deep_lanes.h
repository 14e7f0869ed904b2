#pragma once
#include <atomic>
#include <cstdint>

#include "complex/deep_engine.h"

// A reference as the AVX2 lanes read it: plain pointers and sizes, and its
// scalar steps, all built without AVX2 (deep_engine.cpp). The lanes' file
// calls no inline function of a shared header, whose weak copy built for
// AVX2 the linker could keep for every other caller.
class DeepLaneOrbit {
 public:
  explicit DeepLaneOrbit(const DeepReference& reference);

  DeepWalk<DoubleDelta> Start(int column, int row) const;
  // One step of the scalar walk: kGoOn, or the count.
  int Step(DeepWalk<DoubleDelta>* w) const;
  int FallbackCount(int column, int row, const std::atomic<bool>* running) const;

  // Z and the single bilinear step's radius at each index, Z_0 first.
  const DeepOrbitEntry* entries;
  std::int64_t length;
  std::int64_t maxIterations;

 private:
  const DeepReference& reference_;
};

// The double differences of a run of pixels on AVX2 lanes, eight pixels at
// once in two vectors, each at its own place on the reference; only where the processor
// has AVX2 (DeepReference::CountRun asks).
struct DeepLanes {
  static int CountRun(const DeepLaneOrbit& orbit, const int* columns, const int* rows, int count,
                      int* counts, const std::atomic<bool>* running);
};
