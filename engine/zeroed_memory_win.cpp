/*
 * Takes both calls to the C heap, where calloc zeroes.
 */
#include <cstdlib>

#include "engine/zeroed_memory.h"

void* AllocateZeroed(std::size_t bytes) { return std::calloc(bytes, 1); }

void FreeZeroed(void* block, std::size_t) noexcept { std::free(block); }
