/*
 * Turns render records into text and back, and checks that the reader passes over lines it cannot
 * use.
 */
#include "render/render_record.h"

#include <gtest/gtest.h>

#include "engine/file_io.h"

namespace {

TEST(render_record, comes_back_as_written) {
  // The cases run from a record with nothing set to one with everything set, and take in a path
  // with a space and a character beyond ASCII.
  const RenderRecord records[] = {
      {std::nullopt, std::nullopt, std::nullopt, false},
      {L"ember", 7u, 3, true},
      {L"/a b/\u4e2d.gpl", std::nullopt, std::nullopt, false},
      {std::nullopt, 4294967295u, 16, false},
  };
  for (const RenderRecord& record : records) {
    const RenderRecord back = ParseRenderRecord(FormatRenderRecord(record));
    EXPECT_EQ(back.palette, record.palette) << ToUtf8(FormatRenderRecord(record));
    EXPECT_EQ(back.seed, record.seed) << ToUtf8(FormatRenderRecord(record));
    EXPECT_EQ(back.supersample, record.supersample) << ToUtf8(FormatRenderRecord(record));
    EXPECT_EQ(back.smooth, record.smooth) << ToUtf8(FormatRenderRecord(record));
  }
}

TEST(render_record, unknown_or_bad_lines_are_skipped) {
  const RenderRecord record = ParseRenderRecord(
      L"smooth=2\nseed=4294967296\nseed=x\npalette=\nnoise\npalette=grey\n"
      L"supersample=1\nsupersample=17\nzoom=3");
  // A bad line does not end the reading: this palette comes after the noise. 4294967296 is 2^32,
  // one too many for a 32-bit seed, and supersample takes neither 1 nor 17.
  EXPECT_EQ(record.palette.value_or(L"none"), L"grey");
  EXPECT_FALSE(record.seed.has_value());
  EXPECT_FALSE(record.supersample.has_value());
  EXPECT_FALSE(record.smooth);
  EXPECT_EQ(ParseRenderRecord(L"seed=12").seed.value_or(0), 12u);
}

}  // namespace
