#include "render/adler32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The definition, a byte at a time, reduced at every step.
std::uint32_t Reference(std::uint32_t adler, const std::vector<unsigned char>& bytes) {
  std::uint32_t s1 = adler & 0xFFFFu;
  std::uint32_t s2 = adler >> 16;
  for (unsigned char b : bytes) {
    s1 = (s1 + b) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  return (s2 << 16) | s1;
}

std::vector<unsigned char> Bytes(std::size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (unsigned char& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(x >> 24);
  }
  return bytes;
}

// Sizes around the sixteen-byte steps and the blocks between reductions;
// all-0xFF bytes give the largest sums, where an overflow would show.
TEST(Adler32, MatchesTheDefinition) {
  const std::size_t sizes[] = {0, 1, 15, 16, 17, 31, 5535, 5536, 5537, 5552, 5553, 100003};
  for (std::size_t size : sizes) {
    const std::vector<unsigned char> noise = Bytes(size, static_cast<unsigned>(size));
    const std::vector<unsigned char> full(size, 0xFF);
    EXPECT_EQ(Adler32(1, noise.data(), noise.size()), Reference(1, noise)) << size;
    EXPECT_EQ(Adler32(1, full.data(), full.size()), Reference(1, full)) << size;
  }
}

// Continued from a checksum whose halves are at their largest.
TEST(Adler32, ContinuesFromAnyChecksum) {
  const std::vector<unsigned char> full(70000, 0xFF);
  for (std::uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u % 65521u}) {
    EXPECT_EQ(Adler32(start, full.data(), full.size()), Reference(start, full)) << start;
  }
}

}  // namespace
