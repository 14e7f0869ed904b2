#pragma once
#include <cstdint>

#include "complex/escape_time.h"  // its constants only

// The proof that an orbit is trapped, written once for one value (T double,
// with ScalarProof) and for the lanes' vectors (T an instruction set's Vec,
// with that set's struct): GCC's vectors take the same operators, each lane
// on its own, and a comparison gives a mask of lanes (a bool for one value).
// Ops provides Sqrt and Bits (one bit per lane of a mask).
//
// Internal linkage, as in escape_lanes.h: the vector instances are built for
// their own instruction sets and must never be linked in place of another's.
namespace {

// The bounds. One step z * z + c with |z| < 2 and both parts of c within 4
// rounds by less than 24 units in the last place of 1 (3e-15); the bound
// taken is far above that, so that it also covers the rounding of the
// proof's own arithmetic.
constexpr double kStepRounding = 1e-12;
// A Q28 step's three floor cuts leave it within sqrt(2) 2^-28 (5.3e-9) of
// the exact step of its values; the bound taken leaves room above that for
// the proof's own rounding, as kStepRounding does.
constexpr double kQ28StepRounding = 6e-9;
constexpr double kLargestC = 4.0;
// Below 2, so that no value on the way is taken for an escape.
constexpr double kTrapReach = 1.99;
// The proof's own magnitudes, rounded, are raised by this much.
constexpr double kRoundUp = 1.0 + 1e-9;

// The lanes' budget of proofs. Lanes that come back near their value without being trapped (orbits
// that only pass close to a cycle, or not yet settled enough) cost a proof each for nothing. A call
// has this many tries; a trapped lane earns kTrapReward more, up to kTrapTriesMost, and a call out
// of tries stops looking but gets one back every kSavesPerTry saves.
constexpr int kTrapTries = 16;
constexpr int kTrapReward = 4;
constexpr int kTrapTriesMost = 256;
constexpr int kSavesPerTry = 4;
// A lane whose proof failed has seldom settled enough by the next save: it is
// looked at again after this many (docs/performance-log.md).
constexpr std::int64_t kSavesPerLook = 4;
// A proof for a cycle of k steps costs about as much as k times this many
// steps of one lane: a lane nearer its limit is left to reach it.
constexpr std::int64_t kTrapStepsPerPeriod = 32;

// The tries left to a call of the lanes, by the rules above.
class TrapBudget {
 public:
  bool Open() const { return tries_ > 0; }
  // At each save: a try comes back every kSavesPerTry saves. Orbits not yet
  // settled spend the tries early in a call; they come back, slowly, so that
  // the same orbits are looked at again later.
  void Saved() {
    if (++saves_ % kSavesPerTry == 0 && tries_ < kTrapTries) ++tries_;
  }
  void Failed() { --tries_; }
  void Passed() {
    tries_ = tries_ < kTrapTriesMost - kTrapReward ? tries_ + kTrapReward : kTrapTriesMost;
  }

 private:
  int tries_ = kTrapTries;
  int saves_ = 0;
};

// The longest cycle worth a proof for a lane `left` steps from its limit;
// 0 when none is.
inline int LongestTried(std::int64_t left) {
  if (left < kTrapStepsPerPeriod) return 0;
  return left < kTrapStepsPerPeriod * kTrapPeriods ? static_cast<int>(left / kTrapStepsPerPeriod)
                                                   : kTrapPeriods;
}

struct ScalarProof {
  static double Sqrt(double x) { return __builtin_sqrt(x); }
  static unsigned Bits(bool m) { return m ? 1u : 0u; }
};

// One step of p, and of d, the derivative of p by the value the steps began
// from.
template <class T>
void Step(T& pr, T& pi, T cr, T ci) {
  const T next = pr * pr - pi * pi + cr;
  pi = (pi * pr) * 2.0 + ci;
  pr = next;
}
template <class T>
void StepWithDerivative(T& pr, T& pi, T& dr, T& di, T cr, T ci) {
  const T derivative = 2.0 * (dr * pr - di * pi);
  di = 2.0 * (dr * pi + di * pr);
  dr = derivative;
  Step(pr, pi, cr, ci);
}

template <class Ops, class T>
T Distance(T dr, T di) {
  return Ops::Sqrt(dr * dr + di * di);
}

// Whether z and c can be looked at. NaN fails every comparison.
template <class T>
auto InReach(T zr, T zi, T cr, T ci) {
  return cr <= kLargestC && cr >= -kLargestC && ci <= kLargestC && ci >= -kLargestC &&
         zr * zr + zi * zi < kTrapReach * kTrapReach;
}

// Whether the disc around p = (pr, pi) that also holds z comes back inside
// itself after `period` steps, none of its values reaching |z| = 2 on the
// way: then z's orbit never escapes. Any centre gives a sound answer; a good
// one (near the cycle) makes the disc small enough to pass. The distance of
// a value w from p's orbit grows by at most 2|p_j| + (the distance so far)
// at each step, plus the rounding of both orbits; the product of the 2|p_j|
// (gain) must be below 1 for any radius to come back. rounding bounds how far
// one step of either orbit may fall from the exact step.
template <class Ops, class T>
auto DiscProof(T pr, T pi, T zr, T zi, T cr, T ci, int period, double rounding) {
  T magnitude[kTrapPeriods + 1];
  T gain = T{} + 1.0;
  const T startR = pr;
  const T startI = pi;
  magnitude[0] = Distance<Ops>(pr, pi) * kRoundUp;
  for (int j = 1; j <= period; ++j) {
    gain *= 2.0 * magnitude[j - 1] * kRoundUp;
    Step(pr, pi, cr, ci);
    magnitude[j] = Distance<Ops>(pr, pi) * kRoundUp;
  }
  auto attracts = gain < 1.0;
  decltype(attracts) passed{};
  if (Ops::Bits(attracts) == 0) return passed;
  // From p_period back to p_0, and z's distance from the centre with room for
  // the rounding of forming it.
  const T back = Distance<Ops>(pr - startR, pi - startI) * kRoundUp;
  const T nearest = Distance<Ops>(zr - startR, zi - startI) * kRoundUp + rounding;
  // The smallest radius that the linear bound allows, with room for the
  // quadratic terms; a larger one only adds to them.
  const T smallest = (back + 2.0 * period * rounding) / (1.0 - gain);
  T tried = T{};
  // An array, not an initializer list: its functions would be weak copies
  // built for the lanes' instruction set.
  constexpr double kWidths[] = {2.0, 8.0};
  for (const double widen : kWidths) {
    const T wide = widen * smallest;
    const T radius = wide > nearest ? wide : nearest;
    // Held up to z's distance, both widths may give the same radius.
    const auto open = attracts && !passed && radius != tried;
    if (Ops::Bits(open) == 0) break;
    tried = radius;
    T reach = radius;  // bounds |w_j - p_j| for every w within radius of p
    auto inside = magnitude[0] + reach <= kTrapReach;
    for (int j = 0; j < period; ++j) {
      reach = reach * (2.0 * magnitude[j] + reach) * kRoundUp + 2.0 * rounding;
      inside = inside && magnitude[j + 1] + reach <= kTrapReach;
    }
    passed = passed || (open && inside && reach + back <= radius);
  }
  return passed;
}

// The disc centred one Newton step from z towards the cycle through p, z's
// value after `period` steps, z + (p - z) / (1 - d) with d the derivative of
// p by z: an orbit still spiralling in is far from z's own disc's reach.
template <class Ops, class T>
auto NewtonDiscProof(T zr, T zi, T cr, T ci, T pr, T pi, T dr, T di, int period, double rounding) {
  const T ar = 1.0 - dr;
  const T ai = -di;
  const T backR = pr - zr;
  const T backI = pi - zi;
  const T inverse = 1.0 / (ar * ar + ai * ai);
  const T centreR = zr + (backR * ar + backI * ai) * inverse;
  const T centreI = zi + (backI * ar - backR * ai) * inverse;
  return DiscProof<Ops>(centreR, centreI, zr, zi, cr, ci, period, rounding);
}

// The proof for a cycle of `period` (1 .. kTrapPeriods) steps known to
// attract z.
template <class Ops, class T>
auto CycleProof(T zr, T zi, T cr, T ci, int period, double rounding = kStepRounding) {
  const auto reachable = InReach(zr, zi, cr, ci);
  if (Ops::Bits(reachable) == 0) return reachable;
  T pr = zr;
  T pi = zi;
  T dr = T{} + 1.0;
  T di = T{};
  for (int k = 1; k <= period; ++k) StepWithDerivative(pr, pi, dr, di, cr, ci);
  return reachable && NewtonDiscProof<Ops>(zr, zi, cr, ci, pr, pi, dr, di, period, rounding);
}

// OrbitTrapped for one value, each step rounded by up to `rounding`.
inline bool OrbitProof(double zr, double zi, double cr, double ci, int longest, double rounding) {
  if (!InReach(zr, zi, cr, ci)) return false;
  // The orbit of p = z; the first step that comes back near p where a cycle
  // that long could attract (the product of the 2|p_j| below 1) is tried.
  // Squares first, cheaply: most orbits looked at are not trapped.
  double pr = zr;
  double pi = zi;
  double gain2 = 1.0;
  // The derivative of p_k by z: the cycle's multiplier, once p has settled.
  double dr = 1.0;
  double di = 0.0;
  // The period tried first, once it failed.
  int failed = 0;
  const int periods = longest < kTrapPeriods ? longest : kTrapPeriods;
  for (int k = 1; k <= periods; ++k) {
    gain2 *= 4.0 * (pr * pr + pi * pi);
    StepWithDerivative(pr, pi, dr, di, cr, ci);
    if (failed != 0 && k != 2 * failed) continue;
    const double backR = pr - zr;
    const double backI = pi - zi;
    if (!(gain2 < 1.0) || !(backR * backR + backI * backI < kTrapNear * kTrapNear)) continue;
    // The first period that comes back is tried, and twice that if it fails:
    // an orbit settled on a cycle of twice a period (past a bulb's doubling)
    // comes back near itself after that period too.
    if (NewtonDiscProof<ScalarProof>(zr, zi, cr, ci, pr, pi, dr, di, k, rounding)) return true;
    if (failed != 0) return false;
    failed = k;
  }
  return false;
}

// Whether c lies in the main cardioid, q (q + x - 1/4) < y^2 / 4 with
// q = |c - 1/4|^2, whose points settle on a fixed point; whether it lies in
// the disc of period two, |c + 1| < 1/4. Most of a picture's interior lies in
// one of them.
template <class T>
auto InCardioid(T cr, T ci) {
  const T fromCusp = cr - 0.25;
  const T ci2 = ci * ci;
  const T q = fromCusp * fromCusp + ci2;
  return q * (q + fromCusp) < 0.25 * ci2;
}
template <class T>
auto InPeriodTwoDisc(T cr, T ci) {
  const T fromCentre = cr + 1.0;
  return fromCentre * fromCentre + ci * ci < 1.0 / 16.0;
}

}  // namespace
