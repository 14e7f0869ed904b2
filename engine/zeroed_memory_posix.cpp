/*
 * Serves blocks under 2 MB from calloc and larger ones from an anonymous mapping aligned to 2 MB.
 * FreeZeroed picks the matching release from the size alone, so it must get the size that was
 * allocated.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "engine/zeroed_memory.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t WholePages(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
  if (bytes < kHugePage) return std::calloc(bytes, 1);
  const std::size_t length = WholePages(bytes);
  // Near SIZE_MAX the rounding up wraps to a smaller number, and the extra 2 MB below could wrap
  // too.
  if (length < bytes || length > SIZE_MAX - kHugePage) return nullptr;
  // Mapped with room to start on a boundary; the rest is given back.
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto raw = reinterpret_cast<std::uintptr_t>(mapped);
  // For 2 MB mapped at 3 MB, the block starts at 4 MB and 1 MB is unmapped on each side.
  const std::uintptr_t start = (raw + kHugePage - 1) / kHugePage * kHugePage;
  if (start > raw) ::munmap(mapped, start - raw);
  const std::uintptr_t end = start + length;
  if (raw + length + kHugePage > end)
    ::munmap(reinterpret_cast<void*>(end), raw + length + kHugePage - end);
  auto* block = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
  ::madvise(block, length, MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
  return block;
}

void FreeZeroed(void* block, std::size_t bytes) noexcept {
  if (bytes < kHugePage) {
    std::free(block);
    return;
  }
  if (block != nullptr) ::munmap(block, WholePages(bytes));
}
