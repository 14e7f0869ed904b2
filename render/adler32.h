#pragma once
#include <cstddef>
#include <cstdint>

// The Adler-32 checksum of a zlib stream, continued from `adler` over the
// bytes (1 starts a new one). On SSE2 sixteen bytes a step: the PNG encoder
// sums every byte of the picture once, and the plain byte-by-byte loop cost a
// fifth of its time.
std::uint32_t Adler32(std::uint32_t adler, const unsigned char* bytes, std::size_t size);
