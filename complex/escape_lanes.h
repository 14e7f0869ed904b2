#pragma once
#include <atomic>
#include <cstdint>

#include "complex/escape_kernels.h"
#include "complex/escape_time.h"  // its constants only: its functions are built elsewhere
#include "complex/first_steps.h"
#include "complex/lane_engine.h"
#include "complex/lane_ops.h"
#include "complex/pending_points.h"
#include "complex/trap_proof.h"

// The double iteration on the lanes (lane_engine.h). Every lane does
// exactly what IterateDouble does (the same operations in the same order, no
// fused multiply-add), so the counts are the same. An idle lane holds NaN,
// which never escapes nor equals its saved value.
//
// Included only by the kernels' own translation units, each built for its own
// instruction set: everything here has internal linkage.
namespace {

// Most points of a picture escape within a few steps, and for them a lane's
// refill costs more than the steps (docs/performance-log.md). So the points first take their first
// kFirstSteps steps in groups, every lane in step and none refilled; only those still going after
// them enter the lanes, with the steps they have taken.
constexpr int kFirstSteps = 16;

// The first steps on the double lanes: one group is all the vectors of the
// instruction set.
// One step of z^2 + c on a vector: the first steps and the lanes take the
// same operations in the same order. Which lanes had escaped before it.
template <class Vec, class Mask>
__attribute__((always_inline)) inline Mask DoubleStep(Vec& zr, Vec& zi, Vec cr, Vec ci) {
  const Vec zr2 = zr * zr;
  const Vec zi2 = zi * zi;
  const Vec zizr = zi * zr;
  const Mask escaped = zr2 + zi2 >= kEscapeNorm;
  zi = (zizr + zizr) + ci;  // exactly (zi * zr) * 2.0 + ci
  zr = zr2 - zi2 + cr;
  return escaped;
}

template <class Isa>
struct DoubleFirstSteps {
  using Value = double;
  static constexpr int kLanes = Isa::kLanes;
  static constexpr int kVectors = Isa::kVectors;
  static constexpr int kPoints = kLanes * kVectors;
  static constexpr unsigned kAllLanes = (1u << kLanes) - 1;
  using Vec = typename Isa::Vec;
  using Mask = decltype(Vec{} < Vec{});

  const EscapeSetup& setup;
  Vec zr[kVectors], zi[kVectors], cr[kVectors], ci[kVectors];
  // Per lane: all bits set once its point has escaped; the steps before.
  Mask escaped[kVectors], taken[kVectors];
  unsigned trapped[kVectors];

  explicit DoubleFirstSteps(const EscapeSetup& s) : setup(s) {}

  __attribute__((always_inline)) void Start(const double* x, const double* y, int first, int end) {
    const double kNaN = __builtin_nan("");
    Vec px[kVectors], py[kVectors];
    if (end - first >= kPoints) {
      __builtin_memcpy(px, x + first, sizeof px);
      __builtin_memcpy(py, y + first, sizeof py);
    } else {
      for (int v = 0; v < kVectors; ++v) {
        for (int l = 0; l < kLanes; ++l) {
          // A lane without a point holds NaN, which never escapes.
          const int k = first + v * kLanes + l;
          px[v][l] = k < end ? x[k] : kNaN;
          py[v][l] = k < end ? y[k] : kNaN;
        }
      }
    }
    for (int v = 0; v < kVectors; ++v) {
      zr[v] = setup.pointIsStart ? px[v] : Vec{} + setup.real0;
      zi[v] = setup.pointIsStart ? py[v] : Vec{} + setup.imag0;
      cr[v] = setup.pointIsStart ? Vec{} + setup.real0 : px[v];
      ci[v] = setup.pointIsStart ? Vec{} + setup.imag0 : py[v];
      escaped[v] = Mask{};
      taken[v] = Mask{};
      trapped[v] = 0;
    }
  }

  __attribute__((always_inline)) void Step(int steps) {
    for (int s = 0; s < steps; ++s) {
      Mask all = escaped[0];
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) {
        taken[v] -= ~escaped[v];  // one more step for a lane still going
        escaped[v] |= DoubleStep<Vec, Mask>(zr[v], zi[v], cr[v], ci[v]);
        all &= escaped[v];
      }
      if (Isa::Bits(all) == kAllLanes) break;
    }
  }

  // A point still going in the main cardioid or the disc of period two
  // (most of a picture's interior) is tried for its cycle at once, instead
  // of taking a lane until it comes back near itself.
  __attribute__((always_inline)) void ProveTrapped() {
    for (int v = 0; v < kVectors; ++v) {
      const unsigned stillGoing = ~Isa::Bits(escaped[v]) & kAllLanes;
      const unsigned cardioid = stillGoing & Isa::Bits(InCardioid(cr[v], ci[v]));
      const unsigned bulb = stillGoing & Isa::Bits(InPeriodTwoDisc(cr[v], ci[v]));
      if (cardioid != 0) {
        trapped[v] |= cardioid & Isa::Bits(CycleProof<Isa>(zr[v], zi[v], cr[v], ci[v], 1));
      }
      if (bulb != 0) {
        trapped[v] |= bulb & Isa::Bits(CycleProof<Isa>(zr[v], zi[v], cr[v], ci[v], 2));
      }
    }
  }

  bool Escaped(int j) const { return escaped[j / kLanes][j % kLanes] != 0; }
  bool Trapped(int j) const { return (trapped[j / kLanes] >> j % kLanes & 1u) != 0; }
  int Count(int j) const { return static_cast<int>(taken[j / kLanes][j % kLanes]); }
  double Zr(int j) const { return zr[j / kLanes][j % kLanes]; }
  double Zi(int j) const { return zi[j / kLanes][j % kLanes]; }
};

// Whether the orbit through z is trapped, and z's next value formed as the
// lanes form it.
__attribute__((noinline)) inline LaneTrap<double> TrapOf(double zr, double zi, double cr, double ci,
                                                         int longest) {
  if (!OrbitTrapped(zr, zi, cr, ci, longest)) return {false, 0.0, 0.0};
  Step(zr, zi, cr, ci);  // the lanes' operations: zizr + zizr is exactly (zi * zr) * 2.0
  return {true, zr, zi};
}

// The double arithmetic for the lanes (the members lane_engine.h lists).
template <class IsaT>
struct DoubleArith {
  using Isa = IsaT;
  template <class Other>
  using On = DoubleArith<Other>;
  using Value = double;
  using Vec = typename Isa::Vec;
  using Mask = decltype(Vec{} < Vec{});
  using FirstSteps = DoubleFirstSteps<Isa>;
  static constexpr int kFirstSteps = ::kFirstSteps;

  static double Cr(const EscapeSetup& setup, const double* x, int k) {
    return setup.pointIsStart ? setup.real0 : x[k];
  }
  static double Ci(const EscapeSetup& setup, const double* y, int k) {
    return setup.pointIsStart ? setup.imag0 : y[k];
  }
  __attribute__((always_inline)) static void Idle(Mask m, Vec& zr, Vec& zi, Vec& /*cr*/,
                                                  Vec& /*ci*/, Vec& savedR, Vec& savedI) {
    const double kNaN = __builtin_nan("");
    zr = m ? Vec{} + kNaN : zr;
    zi = m ? Vec{} + kNaN : zi;
    savedR = m ? Vec{} + kNaN : savedR;
    savedI = m ? Vec{} + kNaN : savedI;
  }
  // An idle lane's NaN never equals itself: saving it is harmless.
  __attribute__((always_inline)) static void Save(Vec zr, Vec zi, Vec& savedR, Vec& savedI) {
    savedR = zr;
    savedI = zi;
  }
  __attribute__((always_inline)) static Mask Step(Vec& zr, Vec& zi, Vec cr, Vec ci) {
    return DoubleStep<Vec, Mask>(zr, zi, cr, ci);
  }
  __attribute__((always_inline)) static unsigned Near(Vec zr, Vec zi, Vec savedR, Vec savedI) {
    const Vec dr = zr - savedR;
    const Vec di = zi - savedI;
    return Isa::Bits(dr * dr + di * di < kTrapNear * kTrapNear);
  }
  static LaneTrap<double> TrapOf(double zr, double zi, double cr, double ci, int longest) {
    return ::TrapOf(zr, zi, cr, ci, longest);
  }
};

}  // namespace
