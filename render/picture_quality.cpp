/*
 * Colours pictures by a fractional escape count and shrinks oversampled ones. PaintSmooth shares
 * the rows among threads; each pixel's count comes from a callback, which the SmoothEscape
 * overload builds on ContinuousEscapeCount, and SmoothColor blends two neighbouring palette
 * colours by the count's fraction. A negative count means no escape and ends as black. BoxFilter
 * is a separate step on a finished picture.
 */
#include "render/picture_quality.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/colors.h"

namespace {

// |z|^2 beyond which a point has escaped: a large radius makes the count's
// fraction smooth (the error of the formula falls as the radius grows).
constexpr double kBailoutSquared = 1e16;

unsigned Mix(unsigned a, unsigned b, double t) {
  // b becomes a double first, as an unsigned b - a would wrap when b is smaller: 200 to 100 at
  // 0.25 gives 175.
  return static_cast<unsigned>(std::lround(a + (static_cast<double>(b) - a) * t));
}

}  // namespace

double ContinuousEscapeCount(const SmoothEscape& e, double x, double y) {
  return e.julia ? ContinueEscapeCount(1, x, y, e.re0, e.im0, e.maxIterations)
                 : ContinueEscapeCount(1, e.re0, e.im0, x, y, e.maxIterations);
}

double ContinueEscapeCount(int first, double zr, double zi, double cr, double ci,
                           int maxIterations) {
  for (int n = first; n <= maxIterations; ++n) {
    const double zr2 = zr * zr;
    const double zi2 = zi * zi;
    if (zr2 + zi2 > kBailoutSquared) {
      // log2(log2 |z|) from |z|^2: log2 |z| = log2(|z|^2) / 2.
      const double count = n + 1 - std::log2(std::log2(zr2 + zi2) / 2);
      // With |z|^2 = 2^64 at n = 10 the count is 10 + 1 - log2(32) = 6. At n = 1 it would be -3,
      // raised to 0 because a negative count means no escape.
      return count > 0 ? count : 0;
    }
    // zi goes first: it needs the old zr, while zr needs only the saved squares.
    zi = 2 * zr * zi + ci;
    zr = zr2 - zi2 + cr;
  }
  return -1;
}

Colorref SmoothColor(const Palette& palette, double count) {
  if (count < 0) return kBlack;
  const double whole = std::floor(count);
  const auto k = static_cast<unsigned>(whole);
  const double t = count - whole;
  const Colorref a = palette.ColorAt(k);
  const Colorref b = palette.ColorAt(k + 1);
  return MakeRgb(Mix(RedOf(a), RedOf(b), t), Mix(GreenOf(a), GreenOf(b), t),
                 Mix(BlueOf(a), BlueOf(b), t));
}

void PaintSmooth(const SmoothEscape& escape, const ViewWindow& view, const Palette& palette,
                 int threads, Picture* picture, std::atomic<std::uint64_t>* done) {
  const SmoothCounts counts = [&](int column, int row) {
    return ContinuousEscapeCount(escape, view.PlaneX(column), view.PlaneY(row));
  };
  PaintSmooth(counts, palette, threads, picture, done);
}

// With more than one thread, counts is called from several at once and must allow that. Each row
// is written by one worker, so the pixels need no lock.
void PaintSmooth(const SmoothCounts& counts, const Palette& palette, int threads, Picture* picture,
                 std::atomic<std::uint64_t>* done) {
  std::atomic<int> nextRow{0};
  const int width = picture->Width();
  const int height = picture->Height();
  // Rows handed out one at a time: their costs differ widely.
  const auto work = [&] {
    for (int row = nextRow++; row < height; row = nextRow++) {
      Colorref* out = picture->MutableRow(row);
      for (int column = 0; column < width; ++column) {
        out[column] = SmoothColor(palette, counts(column, row));
      }
      done->fetch_add(static_cast<std::uint64_t>(width), std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> workers;
  for (int i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  // The workers hold references to this call's locals, so they must end before it returns.
  for (std::thread& worker : workers) worker.join();
}

Picture BoxFilter(const Picture& big, int factor) {
  if (factor <= 1) return big;
  const int width = big.Width() / factor;
  const int height = big.Height() / factor;
  Picture small(width, height);
  const auto samples = static_cast<unsigned>(factor * factor);
  for (int y = 0; y < height; ++y) {
    Colorref* out = small.MutableRow(y);
    for (int x = 0; x < width; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int sy = 0; sy < factor; ++sy) {
        const Colorref* in = big.Row(y * factor + sy) + x * factor;
        for (int sx = 0; sx < factor; ++sx) {
          sum[0] += RedOf(in[sx]);
          sum[1] += GreenOf(in[sx]);
          sum[2] += BlueOf(in[sx]);
        }
      }
      // Half of samples is added to round to nearest: at factor 2 a sum of 10 gives 12 / 4 = 3.
      out[x] = MakeRgb((sum[0] + samples / 2) / samples, (sum[1] + samples / 2) / samples,
                       (sum[2] + samples / 2) / samples);
    }
  }
  return small;
}
