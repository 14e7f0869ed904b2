// Pictures and encoded files live in blocks that start as 0 unwritten.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/zeroed_memory.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

bool AllZero(const unsigned char* bytes, std::size_t size) {
  for (std::size_t k = 0; k < size; k += 509) {
    if (bytes[k] != 0) return false;
  }
  return bytes[size - 1] == 0;
}

}  // namespace

// Small blocks and large ones (the picture of a 1024 x 768 window is 3 MB),
// each written all over and freed, then taken again: a block never starts
// with what an earlier one held.
TEST(zeroed_memory, every_block_starts_zeroed_and_large_ones_on_a_huge_page) {
  const std::size_t sizes[] = {1, 4095, 2 * kMiB - 1, 2 * kMiB, 3 * kMiB + 5, 37 * kMiB};
  for (int round = 0; round < 2; ++round) {
    for (const std::size_t size : sizes) {
      auto* bytes = static_cast<unsigned char*>(AllocateZeroed(size));
      ASSERT_NE(bytes, nullptr) << size;
      EXPECT_TRUE(AllZero(bytes, size)) << size << " round " << round;
#ifndef _WIN32
      if (size >= 2 * kMiB) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % (2 * kMiB), 0u) << size;
      }
#endif
      std::memset(bytes, 0xa5, size);
      FreeZeroed(bytes, size);
    }
  }
}
