/*
 * Builds bitmap files byte by byte in memory and checks what the decoder makes of them. TestBitmap
 * writes an uncompressed file from a description; the tests then compare the decoded pixels with
 * that description, or damage header fields through Put16 and Put32 and expect a refusal.
 * RunLengthBitmap takes header and table from the same builder and puts compressed data in place
 * of the pixels. Where a refusal must leave the output alone, the picture is prepared beforehand
 * and examined afterwards. Encoder round trips, loading from disk and a stored pair of files
 * complete the set.
 */
#include "files/bitmap_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_io.h"
#include "files/bitmap_encoder.h"
#include "tests/support/temp_dir.h"

namespace {

// at(), not []: a header field past the end is a fault of the test itself.
void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  // Low byte first, as the format stores its numbers.
  b.at(at) = static_cast<unsigned char>(v & 0xFF);
  b.at(at + 1) = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// Writes the low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A bitmap as other programs write it. value(x, y) is the stored pixel of
// column x in row y counted from the top: a palette index, or the packed
// pixel (24 bits: 0xRRGGBB).
struct TestBitmap {
  int headerSize = 40;
  int width = 5;
  int height = 3;
  bool topDown = false;
  int bits = 24;
  std::uint32_t compression = 0;
  // Written as given whatever the compression is; Build reserves extra room for them only with
  // compression 3 and a 40-byte header.
  std::vector<std::uint32_t> masks;  // red, green, blue
  std::vector<Colorref> palette;
  // The count stored in the header, independent of palette.size(), so that a test can make the two
  // disagree. In an indexed file 0 stands for the full table of its depth.
  std::uint32_t colorsUsed = 0;
  std::function<std::uint32_t(int, int)> value = [](int, int) { return 0u; };

  // Lays out the 14-byte file header, the info header, the masks if they need their own room, the
  // palette and the rows. The buffer starts zeroed, so padding and header fields not written here
  // are 0. With the default values the pixels start at 54, a row takes 16 bytes and the file has
  // 54 + 3 * 16 = 102 bytes.
  std::vector<unsigned char> Build() const {
    const std::size_t headerEnd = 14 + static_cast<std::size_t>(headerSize);
    // A 40-byte header has no mask fields, so the three masks follow it and push the palette back
    // by 12 bytes. The 108- and 124-byte headers contain them.
    const std::size_t masksBytes = (compression == 3 && headerSize == 40) ? 12 : 0;
    const std::size_t paletteAt = headerEnd + masksBytes;
    const std::size_t pixelsAt = paletteAt + 4 * palette.size();
    // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, 16 bytes. At 1 bit the same 5 pixels still take 4 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    std::vector<unsigned char> b(pixelsAt + stride * height, 0);
    b.at(0) = 'B';
    b.at(1) = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
    Put32(b, 14, static_cast<std::uint32_t>(headerSize));
    Put32(b, 18, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored from the top; the cast keeps its two's complement bits.
    Put32(b, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(bits));
    Put32(b, 30, compression);
    Put32(b, 46, colorsUsed);
    // Offset 54 serves both layouts: it is just behind a 40-byte header and also where the longer
    // headers keep their masks.
    for (std::size_t i = 0; i < masks.size(); ++i) Put32(b, 54 + 4 * i, masks[i]);
    for (std::size_t i = 0; i < palette.size(); ++i) {
      // Table entries are stored blue, green, red, and the fourth byte stays 0.
      b[paletteAt + 4 * i] = static_cast<unsigned char>(BlueOf(palette[i]));
      b[paletteAt + 4 * i + 1] = static_cast<unsigned char>(GreenOf(palette[i]));
      b[paletteAt + 4 * i + 2] = static_cast<unsigned char>(RedOf(palette[i]));
    }
    for (int y = 0; y < height; ++y) {
      // In a bottom-up file of height 3 the top row, y = 0, is stored last, as row 2.
      const int stored = topDown ? y : height - 1 - y;
      unsigned char* row = b.data() + pixelsAt + stride * static_cast<std::size_t>(stored);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t v = value(x, y);
        switch (bits) {
          case 1:
            // The leftmost pixel is the highest bit: x = 0 shifts by 7 and x = 7 by 0. Pixels
            // share a byte, so each is merged into the zeroed row with OR instead of being
            // assigned.
            row[x / 8] = static_cast<unsigned char>(row[x / 8] | ((v & 1u) << (7 - x % 8)));
            break;
          case 4:
            // Even columns take the high half of the byte, odd ones the low half; with 5 columns
            // the last low half stays 0.
            row[x / 2] =
                static_cast<unsigned char>(row[x / 2] | ((v & 15u) << (x % 2 == 0 ? 4 : 0)));
            break;
          case 8:
            row[x] = static_cast<unsigned char>(v);
            break;
          case 16:
            row[2 * x] = static_cast<unsigned char>(v & 0xFF);
            row[2 * x + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
            break;
          case 24:
            row[3 * x] = static_cast<unsigned char>(v & 0xFF);
            row[3 * x + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<unsigned char>((v >> 16) & 0xFF);
            break;
          default:
            // 32-bit pixels, lowest byte first.
            for (int k = 0; k < 4; ++k)
              row[4 * x + k] = static_cast<unsigned char>((v >> (8 * k)) & 0xFF);
        }
      }
    }
    return b;
  }
};

// Green is 255 - i, so up to 256 entries all differ and a wrong index shows up as a wrong colour.
std::vector<Colorref> MakePalette(int n) {
  std::vector<Colorref> p;
  p.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    p.push_back(MakeRgb(static_cast<unsigned>(i * 37 + 11), static_cast<unsigned>(255 - i),
                        static_cast<unsigned>(i * 13)));
  }
  return p;
}

// Scales a field of the given width to 0..255, rounded to the nearest value by adding half the
// divisor. With 5 bits, 16 gives (4080 + 15) / 31 = 132, and the largest value, 31, gives 255.
unsigned Expand(unsigned v, unsigned bits) {
  return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

// One pixel format to test. value makes the stored pixel for a position, and expected turns that
// stored number, with the palette where there is one, into the colour the decoder must return.
struct DepthCase {
  const char* name;
  int bits;
  std::uint32_t compression;
  std::vector<std::uint32_t> masks;
  int paletteSize;
  std::function<std::uint32_t(int, int)> value;
  std::function<Colorref(std::uint32_t, const std::vector<Colorref>&)> expected;
};

// Each pattern is reduced modulo the palette size, because the expected colour is looked up with
// the stored value and must stay inside the table.
std::vector<DepthCase> PaletteDepthCases() {
  const auto fromPalette = [](std::uint32_t v, const std::vector<Colorref>& p) { return p[v]; };
  return {
      {"1 bit",
       1,
       0,
       {},
       2,
       [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 2); },
       fromPalette},
      {"4 bits",
       4,
       0,
       {},
       16,
       [](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 5) % 16); },
       fromPalette},
      {"8 bits",
       8,
       0,
       {},
       256,
       [](int x, int y) { return static_cast<std::uint32_t>((x * 41 + y * 97) % 256); },
       fromPalette},
  };
}

// The patterns are made for a picture of 5 by 3, x up to 4 and y up to 2. A larger picture could
// carry one channel into the next, and the expected colours would no longer describe separate
// channels.
std::vector<DepthCase> DirectDepthCases() {
  return {
      {"16 bits 5-5-5",
       16,
       0,
       {},
       0,
       [](int x, int y) {
         // The fields stay below 32: x * 6 reaches 24, y * 10 reaches 20 and 31 - x runs from 31
         // down to 27.
         return static_cast<std::uint32_t>(((x * 6) << 10) | ((y * 10) << 5) | (31 - x));
       },
       [](std::uint32_t v, const std::vector<Colorref>&) {
         return MakeRgb(Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
       }},
      {"16 bits 5-6-5 bitfields",
       16,
       3,
       {0xF800, 0x07E0, 0x001F},
       0,
       [](int x, int y) {
         // Green has six bits here, and y * 31 reaches 62, which would not fit in five; red
         // reaches 28 and blue 10.
         return static_cast<std::uint32_t>(((x * 7) << 11) | ((y * 31) << 5) | (x + 3 * y));
       },
       [](std::uint32_t v, const std::vector<Colorref>&) {
         return MakeRgb(Expand((v >> 11) & 31, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
       }},
      {"24 bits",
       24,
       0,
       {},
       0,
       [](int x, int y) {
         return static_cast<std::uint32_t>((x * 50) << 16 | (y * 90) << 8 | (200 - x));
       },
       [](std::uint32_t v, const std::vector<Colorref>&) {
         return MakeRgb((v >> 16) & 255, (v >> 8) & 255, v & 255);
       }},
      {"32 bits, alpha ignored",
       32,
       0,
       {},
       0,
       [](int x, int y) {
         // The top byte is set to 0xA5 so that a decoder letting it into the colour fails the
         // comparison.
         return 0xA5000000u | static_cast<std::uint32_t>((x * 50) << 16 | (y * 90) << 8 | 7);
       },
       [](std::uint32_t v, const std::vector<Colorref>&) {
         return MakeRgb((v >> 16) & 255, (v >> 8) & 255, v & 255);
       }},
      {"32 bits bitfields, red low",
       32,
       3,
       {0x000000FF, 0x0000FF00, 0x00FF0000},
       0,
       [](int x, int y) { return static_cast<std::uint32_t>((x * 50) | (y * 90) << 8 | 33 << 16); },
       [](std::uint32_t v, const std::vector<Colorref>&) {
         // The masks put red in the lowest byte, the reverse of the plain 32-bit order. Pixel (1,
         // 1) stores 50, 90 and 33 from the low byte up and must come back as red 50, green 90,
         // blue 33.
         return MakeRgb(v & 255, (v >> 8) & 255, (v >> 16) & 255);
       }},
  };
}

std::vector<DepthCase> DepthCases() {
  std::vector<DepthCase> cases = PaletteDepthCases();
  // The temporary vector lives until the loop ends, so its elements can be moved out.
  for (DepthCase& c : DirectDepthCases()) cases.push_back(std::move(c));
  return cases;
}

// Eight formats, three header sizes and two row orders make 48 pictures. The expected colours do
// not depend on header size or row order, so a difference between those runs points to the layout.
TEST(bitmap_decoder, decodes_every_depth_header_size_and_row_order) {
  for (const DepthCase& depth : DepthCases()) {
    for (int headerSize : {40, 108, 124}) {
      for (bool topDown : {false, true}) {
        SCOPED_TRACE(std::string(depth.name) + ", header " + std::to_string(headerSize) +
                     (topDown ? ", top-down" : ", bottom-up"));
        TestBitmap bmp;
        bmp.headerSize = headerSize;
        bmp.width = 5;  // odd: leaves padding and partial bytes at every depth
        bmp.height = 3;
        bmp.topDown = topDown;
        bmp.bits = depth.bits;
        bmp.compression = depth.compression;
        bmp.masks = depth.masks;
        // The direct formats ask for 0 entries and get an empty table, so their pixels follow the
        // header or the masks.
        bmp.palette = MakePalette(depth.paletteSize);
        bmp.value = depth.value;
        const std::vector<unsigned char> bytes = bmp.Build();

        Picture out;
        ASSERT_TRUE(DecodeBitmap(bytes.data(), bytes.size(), &out));
        ASSERT_EQ(out.Width(), 5);
        ASSERT_EQ(out.Height(), 3);
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < 5; ++x) {
            // Recomputes the stored value from the position, so the comparison is independent of
            // the bytes Build wrote.
            EXPECT_EQ(out.Pixel(x, y), depth.expected(depth.value(x, y), bmp.palette))
                << "pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(bitmap_decoder, short_palette_and_colors_used) {
  // Two colours declared in an 8-bit file: the table ends after them, and an
  // index past it shows black.
  TestBitmap bmp;
  bmp.bits = 8;
  bmp.palette = {MakeRgb(1, 2, 3), MakeRgb(200, 100, 50)};
  // Needed because a stored 0 would announce 256 entries, while the file has 8 bytes of table
  // before its pixels.
  bmp.colorsUsed = 2;
  bmp.value = [](int x, int) { return static_cast<std::uint32_t>(x); };
  const std::vector<unsigned char> bytes = bmp.Build();
  Picture out;
  ASSERT_TRUE(DecodeBitmap(bytes.data(), bytes.size(), &out));
  EXPECT_EQ(out.Pixel(0, 0), MakeRgb(1, 2, 3));
  EXPECT_EQ(out.Pixel(1, 2), MakeRgb(200, 100, 50));
  EXPECT_EQ(out.Pixel(4, 1), kBlack);
}

TEST(bitmap_decoder, reads_what_the_picture_file_writes) {
  Picture picture(7, 4);
  for (int y = 0; y < 4; ++y) {
    // Seven pixels take 21 bytes and three of padding, so a reader that skipped the padding would
    // shift the later rows. Red changes with the column and green with the row, which exposes
    // swapped axes.
    for (int x = 0; x < 7; ++x) picture.SetPixel(x, y, MakeRgb(x * 30u, y * 60u, 255u - x));
  }
  std::vector<unsigned char> bytes = EncodeBitmap24(picture, 7, 4);
  bytes.insert(bytes.end(), {6, 0, 0, 0, 'x', 0, 0, 0});  // a trailer is ignored
  Picture out;
  ASSERT_TRUE(DecodeBitmap(bytes.data(), bytes.size(), &out));
  EXPECT_EQ(out.Width(), 7);
  EXPECT_EQ(out.Height(), 4);
  EXPECT_EQ(out.Pixels(), picture.Pixels());
}

// Rows shared among threads give the bytes of one thread, padding and rows
// past a smaller picture (black) included.
TEST(bitmap_decoder, rows_encoded_on_several_threads_are_the_same_bytes) {
  constexpr int kWidth = 517;  // rows of 1551 bytes and one of padding
  constexpr int kHeight = 389;
  Picture picture(kWidth, kHeight - 5);
  for (int y = 0; y < kHeight - 5; ++y) {
    for (int x = 0; x < kWidth; ++x)
      picture.SetPixel(x, y, MakeRgb(x & 255u, y & 255u, (x ^ y) & 255u));
  }
  const std::vector<unsigned char> one = EncodeBitmap24(picture, kWidth, kHeight);
  // 389 rows divide evenly by none of these counts, so the shares are unequal: 8 threads leave 5
  // rows over after 48 each.
  for (int threads : {2, 3, 8}) {
    // The caller provides the whole file's buffer; Bitmap24Bytes gives its size.
    std::vector<unsigned char> shared(Bitmap24Bytes(kWidth, kHeight), 0);
    EncodeBitmap24Into(picture, kWidth, kHeight, shared.data(), threads);
    EXPECT_TRUE(shared == one) << threads << " threads";
  }
  Picture out;
  ASSERT_TRUE(DecodeBitmap(one.data(), one.size(), &out));
  // The picture has 384 rows, so row 383 is its last and row 384 the first of the five black ones.
  EXPECT_EQ(out.Pixel(516, 383), picture.Pixel(516, 383));
  EXPECT_EQ(out.Pixel(3, 384), kBlack);
}

// A named edit that is applied in place to a well-formed file.
struct Malformed {
  const char* name;
  std::function<void(std::vector<unsigned char>&)> change;
};

TEST(bitmap_decoder, refuses_malformed_headers_without_touching_the_output) {
  // Offsets into the header: 10 is the start of the pixels, 14 the header size, 18 the width, 22
  // the height, 26 the planes, 28 the bits per pixel and 30 the compression. A height of INT32_MIN
  // has its own case because its negation does not fit in 32 bits. A pixel start of 64 leaves 38
  // of the file's 102 bytes for rows that need 48.
  const std::vector<Malformed> cases = {
      {"no BM", [](auto& b) { b[1] = 'A'; }},
      {"core header of 12 bytes", [](auto& b) { Put32(b, 14, 12); }},
      {"header of 64 bytes", [](auto& b) { Put32(b, 14, 64); }},
      {"width 0", [](auto& b) { Put32(b, 18, 0); }},
      {"negative width", [](auto& b) { Put32(b, 18, static_cast<std::uint32_t>(-5)); }},
      {"height 0", [](auto& b) { Put32(b, 22, 0); }},
      {"height INT32_MIN", [](auto& b) { Put32(b, 22, 0x80000000u); }},
      {"2 planes", [](auto& b) { Put16(b, 26, 2); }},
      {"2 bits per pixel", [](auto& b) { Put16(b, 28, 2); }},
      {"48 bits per pixel", [](auto& b) { Put16(b, 28, 48); }},
      {"RLE8 at 24 bits", [](auto& b) { Put32(b, 30, 1); }},
      {"RLE4 at 24 bits", [](auto& b) { Put32(b, 30, 2); }},
      {"bitfields at 24 bits", [](auto& b) { Put32(b, 30, 3); }},
      {"JPEG inside", [](auto& b) { Put32(b, 30, 4); }},
      {"PNG inside", [](auto& b) { Put32(b, 30, 5); }},
      {"pixel offset inside the header", [](auto& b) { Put32(b, 10, 20); }},
      {"pixel offset past the end",
       [](auto& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size())); }},
      {"pixels beyond the data", [](auto& b) { Put32(b, 10, 64); }},
      {"huge picture in a small file",
       [](auto& b) {
         // These sides would need 48,000,000 bytes of pixels.
         Put32(b, 18, 4000);
         Put32(b, 22, 4000);
       }},
      {"more pixels than allowed",
       [](auto& b) {
         // 32768 squared is 1,073,741,824 pixels, and at 3 bytes each their size no longer fits in
         // a signed 32-bit number.
         Put32(b, 18, 32768);
         Put32(b, 22, 32768);
       }},
      {"side beyond the limit",
       [](auto& b) {
         // The width of 1 keeps the total at 40000 pixels, so the height is what is extreme here.
         Put32(b, 18, 1);
         Put32(b, 22, 40000);
       }},
  };
  TestBitmap base;
  base.value = [](int x, int y) { return static_cast<std::uint32_t>(x * 1000 + y); };
  for (const Malformed& m : cases) {
    SCOPED_TRACE(m.name);
    // Built anew for each case, so that one edit does not carry over into the next.
    std::vector<unsigned char> bytes = base.Build();
    m.change(bytes);
    // A recognisable 1 by 1 picture: a refusal has to leave both its size and its pixel as they
    // were.
    Picture out(1, 1);
    out.SetPixel(0, 0, 0x00123456);
    EXPECT_FALSE(DecodeBitmap(bytes.data(), bytes.size(), &out));
    EXPECT_EQ(out.Width(), 1);
    EXPECT_EQ(out.Pixel(0, 0), 0x00123456u);
  }
}

TEST(bitmap_decoder, refuses_bad_palettes_and_masks) {
  // A well-formed 8-bit file with four colours; the cases below each spoil one aspect of it.
  const auto palettized = [] {
    TestBitmap b;
    b.bits = 8;
    b.palette = MakePalette(4);
    b.colorsUsed = 4;
    return b;
  };
  // Builds a 16-bit file with the given red, green and blue masks.
  const auto fields = [](std::vector<std::uint32_t> masks) {
    TestBitmap b;
    b.bits = 16;
    b.compression = 3;
    b.masks = std::move(masks);
    return b.Build();
  };
  std::vector<std::pair<const char*, std::vector<unsigned char>>> cases;
  {
    std::vector<unsigned char> b = palettized().Build();
    // One more than the 256 values that 8 bits can index.
    Put32(b, 46, 257);
    cases.emplace_back("more colours than 8 bits index", b);
  }
  {
    TestBitmap t = palettized();
    t.palette.clear();
    // The file is 54 bytes of headers and one 4-byte row, 58 in all, while 200 entries would end
    // at 54 + 800 = 854.
    t.colorsUsed = 200;  // the table would run past the file's end
    t.width = 1;
    t.height = 1;
    cases.emplace_back("palette beyond the data", t.Build());
  }
  cases.emplace_back("zero red mask", fields({0, 0x07E0, 0x001F}));
  // 0xF00F has clear bits between its two groups. Blue is 0x0010 here so that the masks do not
  // overlap and the gap is the one irregularity.
  cases.emplace_back("mask with a gap", fields({0xF00F, 0x07E0, 0x0010}));
  // 0x1F0000 covers bits 16 to 20, above the highest bit of a 16-bit pixel.
  cases.emplace_back("mask wider than 16 bits", fields({0x1F0000, 0x07E0, 0x001F}));
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Picture out;
    EXPECT_FALSE(DecodeBitmap(bytes.data(), bytes.size(), &out));
    // The picture starts empty and must still be so after the refusal.
    EXPECT_FALSE(out.IsValid());
  }
}

TEST(bitmap_decoder, refuses_every_truncation_of_the_pixels) {
  TestBitmap bmp;
  bmp.width = 3;  // rows of 9 bytes padded to 12
  bmp.height = 2;
  // Multiples of 0x010203 up to 5 keep the channels apart, since the largest byte is 3 * 5 = 15.
  // Pixel (2, 1) has the factor 5 and so the colour 5, 10, 15.
  bmp.value = [](int x, int y) { return static_cast<std::uint32_t>(0x010203 * (x + 2 * y + 1)); };
  const std::vector<unsigned char> bytes = bmp.Build();
  // The file has 54 + 2 * 12 = 78 bytes, so 75 are enough and the loop tries 0 to 74.
  const std::size_t lastNeeded = bytes.size() - 3;  // the last row's padding may be missing
  for (std::size_t n = 0; n < lastNeeded; ++n) {
    Picture out;
    EXPECT_FALSE(DecodeBitmap(bytes.data(), n, &out)) << n << " bytes";
  }
  Picture out;
  EXPECT_TRUE(DecodeBitmap(bytes.data(), lastNeeded, &out));
  EXPECT_EQ(out.Pixel(2, 1), MakeRgb(5, 10, 15));
}

TEST(bitmap_decoder, loads_files_and_refuses_missing_ones) {
  TempDir dir;
  TestBitmap bmp;
  // The packed form is 0xRRGGBB, so the last column is red, not blue.
  bmp.value = [](int x, int) { return x == 4 ? 0xFF0000u : 0u; };
  const std::vector<unsigned char> bytes = bmp.Build();
  const std::wstring path = dir.Write(L"other.bmp", std::string(bytes.begin(), bytes.end()));
  Picture out;
  ASSERT_TRUE(LoadBitmapFile(path, &out));
  EXPECT_EQ(out.Pixel(4, 0), MakeRgb(255, 0, 0));
  EXPECT_FALSE(LoadBitmapFile(dir.File(L"missing.bmp"), &out));
  EXPECT_FALSE(LoadBitmapFile(dir.Path().wstring(), &out));  // a folder
  // Both failed loads leave the picture from the first one in place.
  EXPECT_EQ(out.Width(), 5);
}

// A run-length bitmap: the header and table of TestBitmap, then the given data.
std::vector<unsigned char> RunLengthBitmap(int width, int height, int bits,
                                           const std::vector<Colorref>& palette,
                                           const std::vector<unsigned char>& data) {
  // Builds an uncompressed file first, then cuts it after the palette and appends the data. The
  // pixel offset needs no change, as the data starts where the rows did, but file size,
  // compression (1 for 8 bits, 2 for 4) and colour count are written again. The full picture is
  // allocated before the cut, 32 MiB for 32768 by 1024 at 8 bits.
  TestBitmap bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.bits = bits;
  bmp.palette = palette;
  std::vector<unsigned char> b = bmp.Build();
  b.resize(14 + 40 + 4 * palette.size());
  b.insert(b.end(), data.begin(), data.end());
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 30, bits == 8 ? 1u : 2u);
  Put32(b, 46, static_cast<std::uint32_t>(palette.size()));
  return b;
}

// Collects one row so that a test can compare it as a whole.
std::vector<Colorref> Row(const Picture& picture, int y) {
  std::vector<Colorref> row;
  row.reserve(static_cast<std::size_t>(picture.Width()));
  for (int x = 0; x < picture.Width(); ++x) row.push_back(picture.Pixel(x, y));
  return row;
}

TEST(bitmap_decoder, decodes_run_length_pictures) {
  // Entry 0 is not black: its green is 255. Pixels that the data skips are expected in this
  // colour, which tells index 0 apart from a black fill.
  const std::vector<Colorref> p = MakePalette(16);
  struct Case {
    const char* name;
    int width, height, bits;
    std::vector<unsigned char> data;
    std::vector<std::vector<Colorref>> rows;  // from the top
  };
  // The data are byte pairs: a count and a value, or 0 and a code. Code 0 ends the row, 1 ends the
  // picture, 2 moves by the next two bytes, right and up, and 3 or more announces that many
  // literal pixels, padded to an even number of bytes. In the first case's top row the move skips
  // x = 0, two 3s fill x = 1 and 2, and of the nine 2s one fits. The last case announces five
  // literals but holds two bytes, and none of them is drawn.
  const Case cases[] = {
      {"RLE8: run, literal with padding, delta, cut run, end",
       4,
       3,
       8,
       {3, 1, 1, 2, 0, 0,               // bottom: run of three 1s, one 2
        0, 3, 2, 3, 1, 0, 0, 0,         // middle: literal 2 3 1 (padded), x=3 unset
        0, 2, 1, 0, 2, 3, 9, 2, 0, 1},  // top: move right 1, two 3s, a run cut at the edge
       {{p[0], p[3], p[3], p[2]}, {p[2], p[3], p[1], p[0]}, {p[1], p[1], p[1], p[2]}}},
      {"RLE4: alternating run and a literal of nibbles",
       5,
       2,
       4,
       {5, 0x12, 0, 0,            // bottom: 1 2 1 2 1
        0, 3, 0x30, 0x20, 0, 1},  // top: literal 3 0 2, then the end
       {{p[3], p[0], p[2], p[0], p[0]}, {p[1], p[2], p[1], p[2], p[1]}}},
      {"data ending early and a delta past the top",
       3,
       3,
       8,
       {2, 5, 0, 2, 0, 9, 7, 7, 0, 3, 6},  // run, move up past the top, then bytes ignored
       {{p[0], p[0], p[0]}, {p[0], p[0], p[0]}, {p[5], p[5], p[0]}}},
      {"a literal group that the data does not hold",
       3,
       1,
       8,
       {1, 4, 0, 5, 1, 2},
       {{p[4], p[0], p[0]}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> bytes = RunLengthBitmap(c.width, c.height, c.bits, p, c.data);
    Picture out;
    ASSERT_TRUE(DecodeBitmap(bytes.data(), bytes.size(), &out));
    ASSERT_EQ(out.Width(), c.width);
    ASSERT_EQ(out.Height(), c.height);
    for (int y = 0; y < c.height; ++y)
      EXPECT_EQ(Row(out, y), c.rows[static_cast<std::size_t>(y)]) << y;
  }
}

TEST(bitmap_decoder, refuses_run_length_forms_it_cannot_place) {
  const std::vector<Colorref> p = MakePalette(16);
  const std::vector<unsigned char> end = {0, 1};
  std::vector<unsigned char> topDown = RunLengthBitmap(4, 2, 8, p, end);
  // Makes the height negative; run-length data is defined for bottom-up pictures.
  Put32(topDown, 22, static_cast<std::uint32_t>(-2));
  std::vector<unsigned char> rle4At8 = RunLengthBitmap(4, 2, 8, p, end);
  // Compression 2 packs two 4-bit pixels in a byte, which contradicts the 8 bits per pixel in the
  // header.
  Put32(rle4At8, 30, 2);
  // 32768 x 1024 pixels from two bytes would be a 128 MiB allocation for nothing.
  std::vector<unsigned char> huge = RunLengthBitmap(32768, 1024, 8, p, end);
  // Pointers, because a braced list of the vectors themselves would copy them.
  for (const std::vector<unsigned char>* bytes : {&topDown, &rle4At8, &huge}) {
    Picture out(1, 1);
    EXPECT_FALSE(DecodeBitmap(bytes->data(), bytes->size(), &out));
    EXPECT_EQ(out.Width(), 1);
  }
  // The same two data bytes with 1,048,576 pixels must decode, so the refusal above is about the
  // size and not about the short data.
  const std::vector<unsigned char> small = RunLengthBitmap(1024, 1024, 8, p, end);
  Picture out;
  EXPECT_TRUE(DecodeBitmap(small.data(), small.size(), &out)) << "a million pixels are allowed";
}

// Written by ImageMagick (convert -size 9x6 gradient:red-blue -colors 16
// -compress RLE BMP3:x.bmp) and the same picture written uncompressed.
TEST(bitmap_decoder, reads_another_programs_run_length_file_as_its_plain_twin) {
  const std::string folder = std::string(VORTAXA_FUZZ_CORPUS_DIR) + "/bitmap_decoder/";
  const std::string rle = ReadFileBytes(FromUtf8(folder + "im_rle8_9x6"));
  const std::string plain = ReadFileBytes(FromUtf8(folder + "im_plain8_9x6"));
  // Byte 30 is the low byte of the compression field. The test stops here if the file is not
  // run-length, since comparing two plain files would prove nothing about runs.
  ASSERT_EQ(static_cast<unsigned char>(rle[30]), 1u) << "RLE8";
  Picture fromRle;
  Picture fromPlain;
  ASSERT_TRUE(
      DecodeBitmap(reinterpret_cast<const unsigned char*>(rle.data()), rle.size(), &fromRle));
  ASSERT_TRUE(
      DecodeBitmap(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), &fromPlain));
  EXPECT_EQ(fromRle.Width(), 9);
  // Compares the decoded colours, which have to agree although the two files store their pixels
  // differently.
  EXPECT_EQ(fromRle.Pixels(), fromPlain.Pixels());
}

}  // namespace
