#include "complex/escape_kernels_q28.h"

#include <cstdint>

#include "complex/escape_time.h"

namespace {
constexpr std::int64_t kLaneLimit = std::int64_t{1} << 30;  // 4.0
bool Fits(double value) {
  const std::int64_t raw = ToQ28(value);
  return raw < kLaneLimit && raw > -kLaneLimit;
}
}  // namespace

bool Q28FitsLanes(const EscapeSetup& setup, const double* x, const double* y, int count) {
  // A limit below one step would never end a lane.
  if (setup.maxIterations < 1 || !Fits(setup.real0) || !Fits(setup.imag0)) return false;
  for (int k = 0; k < count; ++k) {
    if (!Fits(x[k]) || !Fits(y[k])) return false;
  }
  return true;
}
