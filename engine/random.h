#pragma once
#include <cstdint>

// The classic C-library generator (x = x * 214013 + 2531011, result
// (x >> 16) & 0x7FFF): the random colours need exactly the range 0 to 32767.
void SeedRandom(std::uint32_t seed);
int NextRandom();
// The seed that would give the numbers still to come.
std::uint32_t RandomState();

constexpr int kRandomMax = 32767;
