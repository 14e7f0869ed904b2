#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/picture.h"
#include "orbit/orbit_fractal.h"
#include "tests/support/fakes.h"

// The fixture of the fractal-type tests: a fresh environment (settings
// store, clock, host) for every test and a surface of the handheld's screen.
struct FractalFixture : ::testing::Test {
  TestEnvironment env;
  MemorySurface surface{240, 268};
};

// The parameter text stored under a type's name; "<missing>" when there is none.
std::wstring StoredText(const wchar_t* name);

// Pixels of a picture that are not white.
int CountNonWhite(const Picture& picture);

// Runs an orbit's loop on the test thread until `points` reaches limit; the
// loop's result.
int RunOrbitPoints(OrbitFractal& fractal, std::uint32_t limit);
