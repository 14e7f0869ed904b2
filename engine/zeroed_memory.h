#pragma once
#include <cstddef>

// Blocks whose bytes start as 0 without being written: the system's own
// fresh pages, so that a page costs nothing until it is first touched, and
// is touched by whoever draws it first. A large block starts on a huge-page
// boundary where the system has them: its first touch then takes one fault
// (and later one address-cache entry) for 2 MB instead of 512, which a
// picture's columns, a row apart each, miss otherwise.
// nullptr when there is no memory for it.
void* AllocateZeroed(std::size_t bytes);
// bytes as given to AllocateZeroed.
void FreeZeroed(void* block, std::size_t bytes) noexcept;
