/*
 * Runs the zoom planner's check on fuzzer input, trapping on failure.
 */
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz_checks::ZoomSequence(data, size)) __builtin_trap();
  return 0;
}
