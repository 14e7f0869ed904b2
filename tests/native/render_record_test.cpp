#include "render/render_record.h"

#include <gtest/gtest.h>

#include "engine/file_io.h"

namespace {

TEST(render_record, comes_back_as_written) {
  const RenderRecord records[] = {
      {},
      {L"ember", 7u},
      {L"/a b/\u4e2d.gpl", std::nullopt},
      {std::nullopt, 4294967295u},
  };
  for (const RenderRecord& record : records) {
    const RenderRecord back = ParseRenderRecord(FormatRenderRecord(record));
    EXPECT_EQ(back.palette, record.palette) << ToUtf8(FormatRenderRecord(record));
    EXPECT_EQ(back.seed, record.seed) << ToUtf8(FormatRenderRecord(record));
  }
}

TEST(render_record, unknown_or_bad_lines_are_skipped) {
  const RenderRecord record =
      ParseRenderRecord(L"smooth=1\nseed=4294967296\nseed=x\npalette=\nnoise\npalette=grey");
  EXPECT_EQ(record.palette.value_or(L"none"), L"grey");
  EXPECT_FALSE(record.seed.has_value());
  EXPECT_EQ(ParseRenderRecord(L"seed=12").seed.value_or(0), 12u);
}

}  // namespace
