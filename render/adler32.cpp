/*
 * Keeps two running sums over the bytes and packs them into one 32-bit checksum. Adler32 cuts the
 * input into blocks of whole sixteen-byte steps, AddBlock adds each one and reduces both sums, and
 * AddBytes takes the tail. With or without SSE2 the result is the same.
 */
#include "render/adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulo,
// rounded down to whole steps of sixteen.
constexpr std::size_t kBlock = 5552 / 16 * 16;

// Leaves the modulo to the caller. From s1=1, s2=0 the bytes 1, 2 give s1=4, s2=6.
void AddBytes(const unsigned char* bytes, std::size_t size, std::uint32_t* s1, std::uint32_t* s2) {
  for (std::size_t i = 0; i < size; ++i) {
    *s1 += bytes[i];
    *s2 += *s1;
  }
}

#if defined(__SSE2__)
// Folds the halves together, then the neighbours, leaving the total in the lowest lane.
std::uint32_t Sum32(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// A block of whole steps: byte k of a step weighs 16 - k in s2, and every
// earlier step's sum weighs 16 more for each step after it.
void AddBlock(const unsigned char* bytes, std::size_t size, std::uint32_t* s1, std::uint32_t* s2) {
  const __m128i zero = _mm_setzero_si128();
  // The arguments run from the highest lane down, so the first byte gets 16.
  const __m128i weightsLow = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
  const __m128i weightsHigh = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  __m128i sum = zero;
  __m128i earlierSums = zero;
  __m128i weighted = zero;
  for (std::size_t i = 0; i < size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // Must come before sum takes in this step, as it gathers the earlier steps.
    earlierSums = _mm_add_epi32(earlierSums, sum);
    sum = _mm_add_epi32(sum, _mm_sad_epu8(v, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
  }
  // The incoming s1 counts once per byte in s2, so it is used before it is updated.
  const std::uint64_t two = std::uint64_t{*s2} + std::uint64_t{*s1} * size +
                            16 * std::uint64_t{Sum32(earlierSums)} + Sum32(weighted);
  *s1 = (*s1 + Sum32(sum)) % kBase;
  *s2 = static_cast<std::uint32_t>(two % kBase);
}
#else
void AddBlock(const unsigned char* bytes, std::size_t size, std::uint32_t* s1, std::uint32_t* s2) {
  AddBytes(bytes, size, s1, s2);
  *s1 %= kBase;
  *s2 %= kBase;
}
#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const unsigned char* bytes, std::size_t size) {
  std::uint32_t s1 = adler & 0xFFFFu;
  std::uint32_t s2 = adler >> 16;
  while (size >= 16) {
    // 6000 bytes go as 5552 and 448; 100 go as 96, leaving 4 for the tail.
    const std::size_t block = std::min(size, kBlock) & ~std::size_t{15};
    AddBlock(bytes, block, &s1, &s2);
    bytes += block;
    size -= block;
  }
  AddBytes(bytes, size, &s1, &s2);
  return ((s2 % kBase) << 16) | (s1 % kBase);
}
