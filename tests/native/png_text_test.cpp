/*
 * Checks how picture fields are stored in PNG text chunks and read back. The tests build files in
 * memory from ready-made chunks: PictureTextChunks and RenderTextChunk make the new ones,
 * InsertAfterHeader puts them in place, and ReadBytes returns the result code together with the
 * fields. Most damage is done by reordering chunks or flipping a bit, which shows that the reader
 * checks the whole file and not just its own chunks.
 */
#include "files/png_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_io.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A real 1 x 1 red PNG: signature, IHDR, IDAT, IEND.
const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const Bytes kHeader = {0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00,
                       0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE};
const Bytes kData = {0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
                     0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92, 0xEF};
const Bytes kEnd = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// tEXt "Comment": "made elsewhere"; and our type keyword with the text "x5".
const Bytes kComment = {0x00, 0x00, 0x00, 0x16, 0x74, 0x45, 0x58, 0x74, 0x43, 0x6F, 0x6D, 0x6D,
                        0x65, 0x6E, 0x74, 0x00, 0x6D, 0x61, 0x64, 0x65, 0x20, 0x65, 0x6C, 0x73,
                        0x65, 0x77, 0x68, 0x65, 0x72, 0x65, 0x4D, 0xB6, 0xD1, 0xA6};
const Bytes kBadType = {0x00, 0x00, 0x00, 0x0F, 0x74, 0x45, 0x58, 0x74, 0x56,
                        0x6F, 0x72, 0x74, 0x61, 0x78, 0x61, 0x20, 0x74, 0x79,
                        0x70, 0x65, 0x00, 0x78, 0x35, 0x8F, 0x98, 0x43, 0xD9};

// Joins the bytes as they are, without checking order or computing checksums, so the tests can
// also build files with missing, repeated or misplaced chunks.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes PlainPng() { return Join({kSignature, kHeader, kData, kEnd}); }

struct Read {
  PngFieldsResult result;
  PngFields fields;
};

Read ReadBytes(const Bytes& bytes, int capacity = 255) {
  Read read{PngFieldsResult::kNotPng, {}};
  read.fields.typeNumber = -1;
  read.result = ReadPngFields(bytes.data(), bytes.size(), &read.fields, capacity);
  return read;
}

// The new chunks start at offset 33, after the 8 bytes of the signature and the 25 of the header
// chunk; the tests that damage bytes by position rely on this.
Bytes WithFields(int type, const std::optional<std::wstring>& text) {
  Bytes png = PlainPng();
  EXPECT_TRUE(InsertAfterHeader(&png, PictureTextChunks(type, text)));
  return png;
}

TEST(png_text, fields_come_back_as_written) {
  const struct {
    int type;
    std::optional<std::wstring> text;
  } cases[] = {
      {5, L"-2.000000,-1.250000,1.000000,1.250000,200,0,0,1,0,100"},
      {9, L""},
      {6, L"1,2,3,4 \u00e9"},         // Latin-1: a tEXt chunk
      {1, L"1,2,3,4 \u20ac \u4e2d"},  // beyond it: iTXt in UTF-8
      {-1, L"x"},                     // as the trailer's 4 bytes, the number wraps alike
  };
  // Every case here has a text, so it can be dereferenced; a missing text has its own test below.
  for (const auto& c : cases) {
    const Read read = ReadBytes(WithFields(c.type, c.text));
    ASSERT_EQ(read.result, PngFieldsResult::kRead) << ToUtf8(*c.text);
    EXPECT_EQ(read.fields.typeNumber, c.type);
    EXPECT_EQ(read.fields.text, *c.text);
  }
}

TEST(png_text, the_renderers_record_and_the_size_come_back) {
  Bytes png = WithFields(4, L"t");
  const Read without = ReadBytes(png);
  ASSERT_EQ(without.result, PngFieldsResult::kRead);
  EXPECT_FALSE(without.fields.render.has_value());
  EXPECT_EQ(without.fields.width, 1u);
  EXPECT_EQ(without.fields.height, 1u);
  for (const std::wstring record : {L"palette=ember\nseed=7\n", L"palette=\u4e2d"}) {
    // Starts again from the plain file, since the earlier one already holds a set of fields.
    png = PlainPng();
    Bytes chunks = PictureTextChunks(4, L"t");
    const Bytes more = RenderTextChunk(record);
    chunks.insert(chunks.end(), more.begin(), more.end());
    ASSERT_TRUE(InsertAfterHeader(&png, chunks));
    const Read read = ReadBytes(png);
    ASSERT_EQ(read.result, PngFieldsResult::kRead);
    // A missing record turns into "none" and fails the comparison, instead of reading an empty
    // optional.
    EXPECT_EQ(read.fields.render.value_or(L"none"), record);
    EXPECT_EQ(read.fields.text, L"t");
  }
}

// A missing text and an empty one cannot be told apart after reading: both give an empty string.
TEST(png_text, missing_parameters_give_an_empty_text_as_a_trailer_without_one) {
  const Read read = ReadBytes(WithFields(7, std::nullopt));
  ASSERT_EQ(read.result, PngFieldsResult::kRead);
  EXPECT_EQ(read.fields.typeNumber, 7);
  EXPECT_EQ(read.fields.text, L"");
}

TEST(png_text, text_is_cut_as_the_trailer_cuts_it) {
  const std::wstring longText(300, L'7');
  const Read read = ReadBytes(WithFields(2, longText), 255);
  ASSERT_EQ(read.result, PngFieldsResult::kRead);
  // A capacity of 255 leaves 127 characters, which is 255 / 2 rounded down, so it is not a count
  // of characters.
  EXPECT_EQ(read.fields.text, std::wstring(127, L'7'));
}

TEST(png_text, other_chunks_are_skipped_wherever_ours_stand) {
  // A foreign text chunk first, ours after the image data, as another tool may place them.
  const Read read =
      ReadBytes(Join({kSignature, kHeader, kComment, kData, PictureTextChunks(4, L"t"), kEnd}));
  ASSERT_EQ(read.result, PngFieldsResult::kRead);
  EXPECT_EQ(read.fields.typeNumber, 4);
  EXPECT_EQ(read.fields.text, L"t");
}

// The signature decides between kNotPng and kDamaged: empty input is not a PNG, but a lone
// signature is a damaged one. An intact file without our chunks is kNoFields, which is not an
// error in the file.
TEST(png_text, files_without_fields_or_damaged_are_told_apart) {
  Bytes badChecksum = WithFields(5, L"1,2,3,4");
  badChecksum[33 + 8 + 2] ^= 0x01;  // inside the first text chunk's keyword
  const Bytes badType = Join({kSignature, kHeader, kBadType, kData, kEnd});
  Bytes hugeLength = PlainPng();
  hugeLength[33] = 0x80;  // the IDAT chunk's length beyond 2^31
  // The fields are complete here, yet the file is refused, because reading succeeds only once the
  // end chunk has been reached.
  const Bytes noEnd = Join({kSignature, kHeader, PictureTextChunks(5, L"x"), kData});
  const Bytes dataFirst = Join({kSignature, kData, kHeader, kEnd});
  const struct {
    const char* name;
    Bytes bytes;
    PngFieldsResult expected;
  } cases[] = {
      {"plain PNG", PlainPng(), PngFieldsResult::kNoFields},
      {"a foreign text only", Join({kSignature, kHeader, kComment, kData, kEnd}),
       PngFieldsResult::kNoFields},
      {"type not a number", badType, PngFieldsResult::kDamaged},
      {"a bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, PngFieldsResult::kNotPng},
      {"empty", {}, PngFieldsResult::kNotPng},
      {"signature only", kSignature, PngFieldsResult::kDamaged},
      {"bad checksum", badChecksum, PngFieldsResult::kDamaged},
      {"huge chunk length", hugeLength, PngFieldsResult::kDamaged},
      {"no end chunk", noEnd, PngFieldsResult::kDamaged},
      {"IHDR not first", dataFirst, PngFieldsResult::kDamaged},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBytes(c.bytes).result, c.expected) << c.name;
}

// Works on its own copy, so the caller's bytes stay intact for the next case. Flipping a bit
// always changes the byte, which writing a fixed value might not, and at() throws on a wrong
// offset.
Bytes Flipped(Bytes bytes, std::size_t at) {
  bytes.at(at) ^= 0x01;
  return bytes;
}

TEST(png_text, every_chunk_is_checked_and_in_order) {
  // Offsets in the plain file: IHDR's checksum at 29, IDAT's at 53, IEND's at 65.
  const Bytes plain = WithFields(5, L"1,2,3,4");
  // The inserted chunks shift what follows the header, so later offsets count from the end: IEND
  // takes the last 12 bytes, IDAT's checksum starts 16 before the end and its data lies just
  // before that. The header's checksum keeps its offset, 29.
  const std::size_t tail = plain.size();
  const struct {
    const char* name;
    Bytes bytes;
    PngFieldsResult expected;
  } cases[] = {
      {"bad IHDR checksum", Flipped(plain, 29), PngFieldsResult::kDamaged},
      {"bad IDAT checksum", Flipped(plain, tail - 16), PngFieldsResult::kDamaged},
      {"bad IDAT data", Flipped(plain, tail - 20), PngFieldsResult::kDamaged},
      {"bad IEND checksum", Flipped(plain, tail - 1), PngFieldsResult::kDamaged},
      {"cut inside IEND's checksum", Bytes(plain.begin(), plain.end() - 2),
       PngFieldsResult::kDamaged},
      {"bytes after IEND", Join({plain, {0}}), PngFieldsResult::kDamaged},
      {"a second IHDR", Join({kSignature, kHeader, kHeader, kData, kEnd}),
       PngFieldsResult::kDamaged},
      {"oversized parameters", WithFields(5, std::wstring(5000, L'7')),
       PngFieldsResult::kOversized},
      {"intact", plain, PngFieldsResult::kRead},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBytes(c.bytes).result, c.expected) << c.name;
}

TEST(png_text, inserting_needs_a_png_header) {
  Bytes notPng = {'B', 'M', 1, 2, 3};
  EXPECT_FALSE(InsertAfterHeader(&notPng, PictureTextChunks(5, L"x")));
  EXPECT_EQ(notPng, (Bytes{'B', 'M', 1, 2, 3}));
  // Ends after 8 + 10 = 18 bytes, inside the header chunk, so there is no place after it to insert
  // at.
  Bytes truncated = Join({kSignature, Bytes(kHeader.begin(), kHeader.begin() + 10)});
  EXPECT_FALSE(InsertAfterHeader(&truncated, PictureTextChunks(5, L"x")));
}

}  // namespace
