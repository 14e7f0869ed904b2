#pragma once
#include <cstddef>
#include <vector>

// Bilinear approximation of a reference orbit: step k of the reference takes
// a small difference d to A d + B dc (A = 2 Z_k, B = 1 for Mandelbrot, 0 for
// Julia) as long as |d| < r, where the dropped d^2 is below a double's
// rounding of the kept terms and z = Z + d cannot escape. Steps are merged
// in pairs into a tree: level l holds the steps from k 2^l to (k + 1) 2^l.
struct BlaStep {
  double ar, ai;  // A
  double br, bi;  // B
  double r;       // the largest |d| (as |re| + |im|) the step holds for
  double size;    // |A|, which the walk's error bound grows by
};

class BlaTable {
 public:
  BlaTable() = default;
  // zr, zi: Z_0 ... Z_{length-1}. dcMost bounds |dc| over the picture.
  BlaTable(const double* zr, const double* zi, std::size_t length, double dcMost, bool julia);

  // The longest step from reference index m for a difference of size
  // magnitude that skips at most `most` iterations and ends before the
  // reference's last value; nullptr when none holds. *skipped is its length.
  const BlaStep* Find(std::size_t m, double magnitude, std::size_t most,
                      std::size_t* skipped) const {
    // A merged step's radius is at most its first half's, so the levels are
    // climbed from the single step up while they hold: a miss costs one test.
    const BlaStep* found = nullptr;
    for (std::size_t l = 0; l < levels_.size(); ++l) {
      const std::size_t span = std::size_t{1} << l;
      const std::size_t k = m >> l;
      if ((m & (span - 1)) != 0 || span > most || k >= levels_[l].size()) break;
      const BlaStep& step = levels_[l][k];
      if (!(magnitude < step.r)) break;
      *skipped = span;
      found = &step;
    }
    return found;
  }
  std::size_t Bytes() const;
  // The single steps, from Z_0 on: what the vector lanes test first.
  const BlaStep* Singles() const { return levels_.empty() ? nullptr : levels_[0].data(); }
  std::size_t SingleCount() const { return levels_.empty() ? 0 : levels_[0].size(); }

 private:
  std::vector<std::vector<BlaStep>> levels_;
};
