#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "complex/deep_engine.h"
#include "complex/deep_lanes.h"
#include "complex/escape_time.h"
#include "complex/lane_run.h"

// Every lane does exactly the scalar walk's operations in its order (no fused
// multiply-add), so the counts are the scalar ones. A lane whose step the
// vector cannot take as it stands (a bilinear step that holds, an escape, a
// test near 4 or near its rounding, the reference's end) takes that one step
// through the scalar walk. Everything here but the entry point has internal
// linkage, and nothing calls a shared header's inline function, so that no
// weak copy built for AVX2 leaves this file.

namespace {

constexpr int kWidth = 4;
// Vectors in flight: one vector's step waits on its loads and its chain of
// adds and multiplies, so a second, independent one fills those waits.
constexpr int kGroups = 2;
constexpr int kLanes = kWidth * kGroups;
// Stop requests are looked at this often (vector steps).
constexpr std::uint64_t kStopMask = 4095;

// The lanes' walks, one array per field, and the run they take pixels from.
struct DeepLaneRun {
  const DeepLaneOrbit& orbit;
  const int* columns;
  const int* rows;
  int count;
  int* counts;
  const std::atomic<bool>* running;
  alignas(32) double dr[kLanes] = {};
  alignas(32) double di[kLanes] = {};
  alignas(32) double cr[kLanes] = {};
  alignas(32) double ci[kLanes] = {};
  alignas(32) double cs[kLanes] = {};
  alignas(32) double error[kLanes] = {};
  alignas(32) std::int64_t m[kLanes] = {};
  alignas(32) std::int64_t i[kLanes] = {};
  int pixel[kLanes] = {};
  int next = 0;
  int active = 0;

  void Put(int l, const DeepWalk<DoubleDelta>& w) {
    dr[l] = w.d.re;
    di[l] = w.d.im;
    cr[l] = w.dc.re;
    ci[l] = w.dc.im;
    cs[l] = w.dcSize;
    error[l] = w.error;
    m[l] = static_cast<std::int64_t>(w.m);
    i[l] = w.i;
  }
  DeepWalk<DoubleDelta> Get(int l) const {
    DeepWalk<DoubleDelta> w{{dr[l], di[l]}, {cr[l], ci[l]}, cs[l]};
    w.m = static_cast<std::size_t>(m[l]);
    w.i = static_cast<int>(i[l]);
    w.error = error[l];
    return w;
  }

  // The next pixel of the run into lane l, or the lane left idle at the
  // reference's start (pixel = count).
  void Refill(int l) {
    if (next < count) {
      pixel[l] = next;
      Put(l, orbit.Start(columns[next], rows[next]));
      ++next;
      return;
    }
    pixel[l] = count;
    Put(l, DeepWalk<DoubleDelta>{});
    --active;
  }

  // Lane l's count is result; false when a full-precision count was stopped.
  bool Finish(int l, int result) {
    const int k = pixel[l];
    if (result == kUncertain) result = orbit.FallbackCount(columns[k], rows[k], running);
    if (result == kStopped) return false;
    counts[k] = result;
    Refill(l);
    return true;
  }

  // Lane l's step through the scalar walk.
  bool ScalarStep(int l) {
    DeepWalk<DoubleDelta> w = Get(l);
    const int result = orbit.Step(&w);
    Put(l, w);
    return result == kGoOn || Finish(l, result);
  }

  // The pixels before this one are all counted.
  int FirstUnfinished() const {
    int first = next;
    for (int l = 0; l < kLanes; ++l) {
      if (pixel[l] < first) first = pixel[l];
    }
    return first;
  }

  // One step of every lane; the lanes the vector cannot step as they stand
  // (or that end here) come back set in the mask, unstepped.
  unsigned VectorStep(int g);
  __m256i ScalarLanes(__m256i mv, __m256i nextI, __m256d norm, __m256d size, __m256d err,
                      __m256d radius) const;
  int Run();
};

#define VORTAXA_LANE_STEP __attribute__((always_inline)) inline

VORTAXA_LANE_STEP __m256d Abs(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// A lane's difference, its reference value and its place, once it is
// rebased where its orbit comes closer to the start than to the reference.
struct LaneRebase {
  __m256d ar, ai, wr, wi, closer;
  __m256i at;
};

VORTAXA_LANE_STEP LaneRebase RebaseCloser(const DeepOrbitEntry& start, __m256i mv, __m256d z_r,
                                          __m256d z_i, __m256d d_r, __m256d d_i) {
  const __m256d s_r = _mm256_set1_pd(start.zr);
  const __m256d s_i = _mm256_set1_pd(start.zi);
  const __m256d ur = _mm256_add_pd(_mm256_sub_pd(z_r, s_r), d_r);
  const __m256d ui = _mm256_add_pd(_mm256_sub_pd(z_i, s_i), d_i);
  const __m256d closer =
      _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(ur, ur), _mm256_mul_pd(ui, ui)),
                    _mm256_add_pd(_mm256_mul_pd(d_r, d_r), _mm256_mul_pd(d_i, d_i)), _CMP_LT_OQ);
  return {_mm256_blendv_pd(d_r, ur, closer),
          _mm256_blendv_pd(d_i, ui, closer),
          _mm256_blendv_pd(z_r, s_r, closer),
          _mm256_blendv_pd(z_i, s_i, closer),
          closer,
          _mm256_andnot_si256(_mm256_castpd_si256(closer), mv)};
}

// Z and the single bilinear step's radius at each lane's place: four loads of
// one entry each and a transpose, cheaper than three gathers.
struct LaneOrbit {
  __m256d zr, zi, radius;
};

VORTAXA_LANE_STEP LaneOrbit LoadOrbit(const DeepOrbitEntry* orbit, const std::int64_t* m) {
  const __m256d a = _mm256_loadu_pd(&orbit[m[0]].zr);
  const __m256d b = _mm256_loadu_pd(&orbit[m[1]].zr);
  const __m256d c = _mm256_loadu_pd(&orbit[m[2]].zr);
  const __m256d d = _mm256_loadu_pd(&orbit[m[3]].zr);
  // (a0 b0 a2 b2), (a1 b1 a3 b3) and the same of c, d.
  const __m256d ab0 = _mm256_unpacklo_pd(a, b);
  const __m256d ab1 = _mm256_unpackhi_pd(a, b);
  const __m256d cd0 = _mm256_unpacklo_pd(c, d);
  const __m256d cd1 = _mm256_unpackhi_pd(c, d);
  return {_mm256_permute2f128_pd(ab0, cd0, 0x20), _mm256_permute2f128_pd(ab1, cd1, 0x20),
          _mm256_permute2f128_pd(ab0, cd0, 0x31)};
}

#undef VORTAXA_LANE_STEP

// The lanes whose step the scalar walk decides: an escape or a test near 4 or
// near its rounding, the reference's end, the iteration limit, a bilinear step
// that holds (radius 0 where none can).
__attribute__((always_inline)) inline __m256i DeepLaneRun::ScalarLanes(__m256i mv, __m256i nextI,
                                                                       __m256d norm, __m256d size,
                                                                       __m256d err,
                                                                       __m256d radius) const {
  const __m256d gap = Abs(_mm256_sub_pd(norm, _mm256_set1_pd(kDeepEscape)));
  __m256d slow = _mm256_or_pd(_mm256_cmp_pd(gap, _mm256_set1_pd(kDeepBorderline), _CMP_LT_OQ),
                              _mm256_cmp_pd(norm, _mm256_set1_pd(kDeepEscape), _CMP_GE_OQ));
  slow = _mm256_or_pd(
      slow, _mm256_cmp_pd(gap, _mm256_mul_pd(_mm256_set1_pd(kDeepTrustedGap), err), _CMP_NGT_UQ));
  slow = _mm256_or_pd(slow, _mm256_cmp_pd(size, radius, _CMP_LT_OQ));
  const __m256i last = _mm256_set1_epi64x(orbit.length - 1);
  const __m256i slowI =
      _mm256_or_si256(_mm256_cmpeq_epi64(mv, last),
                      _mm256_cmpeq_epi64(nextI, _mm256_set1_epi64x(orbit.maxIterations)));
  return _mm256_or_si256(slowI, _mm256_castpd_si256(slow));
}

__attribute__((always_inline)) inline unsigned DeepLaneRun::VectorStep(int g) {
  const int o = g * kWidth;
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256i mv = _mm256_load_si256(reinterpret_cast<const __m256i*>(m + o));
  const __m256i iv = _mm256_load_si256(reinterpret_cast<const __m256i*>(i + o));
  const __m256d d_r = _mm256_load_pd(dr + o);
  const __m256d d_i = _mm256_load_pd(di + o);
  const __m256d err = _mm256_load_pd(error + o);
  const LaneOrbit z = LoadOrbit(orbit.entries, m + o);
  const __m256d z_r = z.zr;
  const __m256d z_i = z.zi;
  const __m256d xr = _mm256_add_pd(z_r, d_r);
  const __m256d xi = _mm256_add_pd(z_i, d_i);
  const __m256d norm = _mm256_add_pd(_mm256_mul_pd(xr, xr), _mm256_mul_pd(xi, xi));
  const __m256d size = _mm256_add_pd(Abs(d_r), Abs(d_i));
  const __m256i nextI = _mm256_add_epi64(iv, _mm256_set1_epi64x(1));
  const __m256i slowI = ScalarLanes(mv, nextI, norm, size, err, z.radius);
  const __m256d keep = _mm256_castsi256_pd(slowI);
  const __m256d absZ = _mm256_add_pd(Abs(z_r), Abs(z_i));
  const __m256d rounding = _mm256_set1_pd(kDeepRounding);
  __m256d e = _mm256_add_pd(
      _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(two, _mm256_sqrt_pd(norm)), err), err),
      _mm256_mul_pd(rounding, _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(absZ, size), size),
                                            _mm256_load_pd(cs + o))));
  const LaneRebase r = RebaseCloser(orbit.entries[0], mv, z_r, z_i, d_r, d_i);
  e = _mm256_blendv_pd(e, _mm256_add_pd(e, _mm256_mul_pd(rounding, _mm256_add_pd(absZ, size))),
                       r.closer);
  // 2 Z d + d^2 + dc as (2 Z + d) d + dc.
  const __m256d br = _mm256_add_pd(_mm256_mul_pd(two, r.wr), r.ar);
  const __m256d bi = _mm256_add_pd(_mm256_mul_pd(two, r.wi), r.ai);
  const __m256d nr = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(br, r.ar), _mm256_mul_pd(bi, r.ai)),
                                   _mm256_load_pd(cr + o));
  const __m256d ni = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(br, r.ai), _mm256_mul_pd(bi, r.ar)),
                                   _mm256_load_pd(ci + o));
  // The lanes left to the scalar walk keep their state.
  _mm256_store_pd(dr + o, _mm256_blendv_pd(nr, d_r, keep));
  _mm256_store_pd(di + o, _mm256_blendv_pd(ni, d_i, keep));
  _mm256_store_pd(error + o, _mm256_blendv_pd(e, err, keep));
  const __m256i nm = _mm256_add_epi64(r.at, _mm256_set1_epi64x(1));
  _mm256_store_si256(reinterpret_cast<__m256i*>(m + o), _mm256_blendv_epi8(nm, mv, slowI));
  _mm256_store_si256(reinterpret_cast<__m256i*>(i + o), _mm256_blendv_epi8(nextI, iv, slowI));
  return static_cast<unsigned>(_mm256_movemask_pd(keep));
}

int DeepLaneRun::Run() {
  active = kLanes;
  for (int l = 0; l < kLanes; ++l) Refill(l);
  for (std::uint64_t step = 1; active > 0; ++step) {
    if ((step & kStopMask) == 0 && LaneStopAsked(running)) return FirstUnfinished();
    unsigned mask = 0;
    for (int g = 0; g < kGroups; ++g) mask |= VectorStep(g) << (g * kWidth);
    if (mask == 0) continue;
    for (int l = 0; l < kLanes; ++l) {
      if ((mask >> l & 1U) == 0 || pixel[l] == count) continue;
      if (!ScalarStep(l)) return FirstUnfinished();
    }
  }
  return count;
}

}  // namespace

int DeepLanes::CountRun(const DeepLaneOrbit& orbit, const int* columns, const int* rows, int count,
                        int* counts, const std::atomic<bool>* running) {
  DeepLaneRun run{orbit, columns, rows, count, counts, running};
  return run.Run();
}
