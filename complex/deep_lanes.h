#pragma once
#include <atomic>

class DeepReference;

// The double differences of a run of pixels on AVX2 lanes, eight pixels at
// once in two vectors, each at its own place on the reference; only where the processor
// has AVX2 (DeepReference::CountRun asks).
struct DeepLanes {
  static int CountRun(const DeepReference& reference, const int* columns, const int* rows,
                      int count, int* counts, const std::atomic<bool>* running);
};
