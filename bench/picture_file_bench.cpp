// Saving and opening pictures: the slideshow opens one per step, so the
// decoder must stay far below the animation's frame budget.
#include <benchmark/benchmark.h>

#include "files/bitmap_decoder.h"
#include "files/bitmap_encoder.h"
#include "render/png_encoder.h"

namespace {

Picture Pattern(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, MakeRgb(x * 3u, y * 5u, x ^ y));
  }
  return picture;
}

void BM_EncodeBitmap24(benchmark::State& state) {
  const Picture picture =
      Pattern(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(EncodeBitmap24(picture, picture.Width(), picture.Height()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_EncodeBitmap24)->Args({240, 268})->Args({1024, 768});

void BM_DecodeBitmap24(benchmark::State& state) {
  const Picture picture =
      Pattern(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<unsigned char> bytes =
      EncodeBitmap24(picture, picture.Width(), picture.Height());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    Picture out;
    benchmark::DoNotOptimize(DecodeBitmap(bytes.data(), bytes.size(), &out));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_DecodeBitmap24)->Args({240, 268})->Args({1024, 768});

// The renderer's PNG output: a picture of flat areas, as fractals mostly are.
void BM_EncodePng(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y, MakeRgb((x / 40) * 30u, (y / 30) * 20u, 200));
  }
  std::vector<unsigned char> png;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (!EncodePng(picture, {}, 1, &png)) state.SkipWithError("the encoder failed");
    benchmark::DoNotOptimize(png.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_EncodePng)->Args({1024, 768})->Unit(benchmark::kMillisecond);

// Simple's drawing: blocks of sixteen whole columns, each given column after
// column, stored into the picture's rows.
void BM_SetBlock(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  constexpr int kColumns = 16;
  std::vector<Colorref> colors(static_cast<std::size_t>(kColumns) * height);
  for (std::size_t k = 0; k < colors.size(); ++k)
    colors[k] = static_cast<Colorref>(k * 2654435761u);
  Picture picture(width, height);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    for (int x = 0; x + kColumns <= width; x += kColumns)
      picture.SetBlock(x, 0, kColumns, height, colors.data());
    benchmark::DoNotOptimize(picture.Pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_SetBlock)->Args({240, 268})->Args({1024, 768});

}  // namespace
