/*
 * Draws the same block of colours twice, once with SetBlock and once pixel by pixel with SetPixel,
 * and compares the whole pixel arrays. Both pictures start from the same fill, so a write outside
 * the block shows up as well as a wrong pixel inside it.
 */
#include "engine/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Colorref kBefore = 0x00A0A0A0;

}  // namespace

// A block given column after column lands where single pixels would, whole
// tiles of four and the columns and rows left over alike, clipped at every
// edge.
TEST(picture, set_block_stores_what_single_pixels_would) {
  constexpr int kWidth = 23;
  constexpr int kHeight = 17;
  const PixelRect all{0, 0, kWidth, kHeight};
  for (int columns = 0; columns <= 9; ++columns) {
    for (int rows = 0; rows <= 10; ++rows) {
      std::vector<Colorref> colors(static_cast<std::size_t>(columns) * rows);
      // Each colour is different, so a swapped or shifted pixel cannot go unnoticed.
      for (std::size_t k = 0; k < colors.size(); ++k)
        colors[k] = 0x00010000u + static_cast<Colorref>(k);
      // With 9 columns, kWidth - 3 puts the block at x 20 to 28, and six columns fall beyond the
      // last valid x of 22.
      for (const int x : {0, 5, kWidth - columns, kWidth - 3, -2}) {
        for (const int y : {0, 3, kHeight - rows, kHeight - 2, -3}) {
          SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows) + " at " +
                       std::to_string(x) + "," + std::to_string(y));
          Picture expected(kWidth, kHeight);
          expected.FillRect(all, kBefore);
          for (int j = 0; j < columns; ++j) {
            for (int i = 0; i < rows; ++i)
              expected.SetPixel(x + j, y + i, colors[static_cast<std::size_t>(j) * rows + i]);
          }
          Picture picture(kWidth, kHeight);
          picture.FillRect(all, kBefore);
          picture.SetBlock(x, y, columns, rows, colors.data());
          ASSERT_TRUE(picture.Pixels() == expected.Pixels());
        }
      }
    }
  }
}
