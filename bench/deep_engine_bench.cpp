#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "complex/deep_engine.h"
#include "complex/deep_view.h"

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 48;

// view 0: the seahorse valley at 1e-15; 1: every pixel escaping after about
// 2600 iterations, no bilinear steps and no series start, so every iteration is stepped.
DeepView BenchView(int which) {
  DeepView view;
  view.iterations = 5000;
  if (which == 0) {
    view.centerRe = "-0.743643887037151";
    view.centerIm = "0.131825904205330";
    view.width = "1e-15";
  } else {
    view.centerRe = "0.2500015";
    view.width = "2.7e-6";
    view.bilinear = false;
    view.series = false;
  }
  return view;
}

// The deep engine's run of pixels on the vector lanes (lanes:1) and one
// pixel after another (lanes:0): the same counts.
void BM_DeepRun(benchmark::State& state) {
  const bool lanes = state.range(0) != 0;
  const DeepView view = BenchView(static_cast<int>(state.range(1)));
  std::string fault;
  const DeepReference reference(view, kColumns, kRows, DeepPrecisionBits(view, kColumns, &fault));
  std::vector<int> columns;
  std::vector<int> rows;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      columns.push_back(column);
      rows.push_back(row);
    }
  }
  const int count = static_cast<int>(columns.size());
  std::vector<int> counts(columns.size());
  std::int64_t total = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (lanes) {
      reference.CountRun(columns.data(), rows.data(), count, counts.data(), nullptr);
    } else {
      reference.CountRunScalar(columns.data(), rows.data(), count, counts.data(), nullptr);
    }
    benchmark::DoNotOptimize(counts.data());
    for (const int c : counts) total += c;
  }
  state.counters["iterations/s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeepRun)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"lanes", "view"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
