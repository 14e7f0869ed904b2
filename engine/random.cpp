#include "engine/random.h"

#include <atomic>

namespace {
// Written by the UI thread before a calculation starts and by the calculation
// thread while it runs; atomic so that a reseed between runs is well defined.
std::atomic<std::uint32_t> g_state{1};
}  // namespace

void SeedRandom(std::uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

std::uint32_t RandomState() { return g_state.load(std::memory_order_relaxed); }

int NextRandom() {
  const std::uint32_t next = g_state.load(std::memory_order_relaxed) * 214013u + 2531011u;
  g_state.store(next, std::memory_order_relaxed);
  return static_cast<int>((next >> 16) & 0x7FFFu);
}
