#include "complex/deep_bla.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative size of the dropped term against the kept ones: a double's rounding.
constexpr double kPrecision = 0x1p-53;
constexpr double kEscapeRadius = 2.0;

BlaStep Single(double zr, double zi, bool julia) {
  const double size = std::hypot(zr, zi);
  // |d|^2 < eps |2 Z d|, and |Z| + |d| < 2 so that no escape is skipped;
  // |re| + |im| <= sqrt(2) |d| is what is compared.
  const double r = std::max(0.0, std::min(2 * kPrecision * size, (kEscapeRadius - size) * 0.5));
  return {2 * zr, 2 * zi, julia ? 0.0 : 1.0, 0.0, r / std::sqrt(2.0), std::hypot(2 * zr, 2 * zi)};
}

// x, then y: A = Ay Ax, B = Ay Bx + By, valid while d after x stays inside y's radius.
BlaStep Merge(const BlaStep& x, const BlaStep& y, double dcMost) {
  BlaStep m{};
  m.ar = y.ar * x.ar - y.ai * x.ai;
  m.ai = y.ar * x.ai + y.ai * x.ar;
  m.br = y.ar * x.br - y.ai * x.bi + y.br;
  m.bi = y.ar * x.bi + y.ai * x.br + y.bi;
  m.size = std::hypot(m.ar, m.ai);
  // |re| + |im| of A x d is at most sqrt(2) |A| (|re| + |im|) of d.
  const double grow = std::sqrt(2.0) * x.size;
  const double shift = std::sqrt(2.0) * std::hypot(x.br, x.bi) * dcMost;
  const double inner = grow > 0 ? (y.r - shift) / grow : (y.r > shift ? HUGE_VAL : 0.0);
  m.r = std::max(0.0, std::min(x.r, inner));
  return m;
}

}  // namespace

BlaTable::BlaTable(const double* zr, const double* zi, std::size_t length, double dcMost,
                   bool julia) {
  // The step from the last value would need Z after it.
  if (length < 2) return;
  std::vector<BlaStep> level(length - 1);
  for (std::size_t k = 0; k + 1 < length; ++k) level[k] = Single(zr[k], zi[k], julia);
  levels_.push_back(std::move(level));
  while (levels_.back().size() > 1) {
    const std::vector<BlaStep>& below = levels_.back();
    std::vector<BlaStep> above(below.size() / 2);
    for (std::size_t k = 0; k < above.size(); ++k) {
      above[k] = Merge(below[2 * k], below[2 * k + 1], dcMost);
    }
    levels_.push_back(std::move(above));
  }
}

std::size_t BlaTable::Bytes() const {
  std::size_t bytes = 0;
  for (const auto& level : levels_) bytes += level.size() * sizeof(BlaStep);
  return bytes;
}
