#include "files/bitmap_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "engine/file_io.h"

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
// Run-length pictures may be far smaller than their pixels; beyond this many
// pixels, one needs at least a byte of data for every kMaxRlePixelsPerByte.
constexpr long long kRleFreePixels = 1LL << 20;
constexpr long long kMaxRlePixelsPerByte = 256;
constexpr std::size_t kFileHeaderBytes = 14;

// Byte offsets from the start of the file: the file header, then the
// information header that follows it.
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kHeaderSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kPlanesAt = 26;
constexpr std::size_t kBitsPerPixelAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kColorsUsedAt = 46;

// The three information-header sizes read: the basic one, and the two larger
// ones that carry colour-space fields after the basic part.
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV4HeaderBytes = 108;
constexpr std::uint32_t kV5HeaderBytes = 124;

std::uint32_t U16(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const unsigned char* p) { return static_cast<std::int32_t>(U32(p)); }

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // False for an empty mask or one with gaps: neither describes a colour.
  bool Set(std::uint32_t m) {
    if (m == 0) return false;
    mask = m;
    shift = 0;
    while (((m >> shift) & 1u) == 0) ++shift;
    const std::uint32_t run = m >> shift;
    if ((run & (run + 1)) != 0) return false;
    bits = 0;
    while (bits < 32 && ((run >> bits) & 1u) != 0) ++bits;
    return true;
  }

  unsigned Extract(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<unsigned>(value >> (bits - 8));
    const std::uint32_t top = (1u << bits) - 1u;
    return static_cast<unsigned>((value * 255u + top / 2u) / top);
  }
};

struct Layout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;
  bool runLength = false;
  unsigned bitsPerPixel = 0;
  std::uint64_t stride = 0;  // bytes of one stored row, padded to 4
  std::size_t pixelOffset = 0;
  std::vector<Colorref> palette;
  Channel red;
  Channel green;
  Channel blue;
};

// Width, height and row order; false for sizes beyond the limits.
bool ReadSize(const unsigned char* data, Layout* layout) {
  const std::int32_t width = I32(data + kWidthAt);
  const std::int32_t height = I32(data + kHeightAt);
  if (width <= 0 || width > kMaxBitmapSide) return false;
  // INT32_MIN has no positive counterpart; it is far beyond the limit anyway.
  if (height == 0 || height < -kMaxBitmapSide || height > kMaxBitmapSide) return false;
  layout->width = static_cast<std::uint32_t>(width);
  layout->topDown = height < 0;
  layout->height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  return static_cast<long long>(layout->width) * layout->height <= kMaxBitmapPixels;
}

bool IsKnownDepth(std::uint32_t bits) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// The compression and, for 16 and 32 bits a pixel, the channel masks.
bool ReadCompression(const unsigned char* data, std::size_t size, Layout* layout) {
  const std::uint32_t bits = layout->bitsPerPixel;
  const std::uint32_t compression = U32(data + kCompressionAt);
  if (compression == kBiBitfields) {
    if (bits != 16 && bits != 32) return false;
    // A 40-byte header is followed by the three masks; the larger headers hold them.
    const std::size_t masksAt = kFileHeaderBytes + kInfoHeaderBytes;
    if (size < masksAt + 12) return false;
    if (!layout->red.Set(U32(data + masksAt)) || !layout->green.Set(U32(data + masksAt + 4)) ||
        !layout->blue.Set(U32(data + masksAt + 8))) {
      return false;
    }
    return bits != 16 || ((layout->red.mask | layout->green.mask | layout->blue.mask) >> 16) == 0;
  }
  if (compression == kBiRle8 || compression == kBiRle4) {
    // Run-length rows are stored bottom-up only.
    if (bits != (compression == kBiRle8 ? 8u : 4u) || layout->topDown) return false;
    layout->runLength = true;
    return true;
  }
  if (compression != kBiRgb) return false;
  if (bits == 16) {
    layout->red.Set(0x7C00);
    layout->green.Set(0x03E0);
    layout->blue.Set(0x001F);
  } else if (bits == 32) {
    layout->red.Set(0x00FF0000);
    layout->green.Set(0x0000FF00);
    layout->blue.Set(0x000000FF);
  }
  return true;
}

// The colour table after the header, for 8 bits a pixel or fewer.
bool ReadColorTable(const unsigned char* data, std::size_t size, std::size_t headerEnd,
                    Layout* layout) {
  const std::uint32_t bits = layout->bitsPerPixel;
  if (bits > 8) return true;
  const std::uint32_t maxColors = 1u << bits;
  const std::uint32_t colorsUsed = U32(data + kColorsUsedAt);
  const std::uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
  if (count > maxColors) return false;
  if (size - headerEnd < static_cast<std::size_t>(count) * 4) return false;
  layout->palette.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = data + headerEnd + 4 * static_cast<std::size_t>(i);
    layout->palette[i] = MakeRgb(entry[2], entry[1], entry[0]);
  }
  return true;
}

// Whether the pixels after pixelOffset can hold the picture.
bool HoldsPixels(std::size_t size, std::uint32_t pixelOffset, std::size_t headerEnd,
                 Layout* layout) {
  if (pixelOffset < headerEnd || pixelOffset >= size) return false;
  layout->pixelOffset = pixelOffset;
  if (layout->runLength) {
    const long long pixels = static_cast<long long>(layout->width) * layout->height;
    const auto dataBytes = static_cast<long long>(size - pixelOffset);
    return pixels <= kRleFreePixels || pixels / kMaxRlePixelsPerByte <= dataBytes;
  }
  const std::uint64_t rowBits = static_cast<std::uint64_t>(layout->width) * layout->bitsPerPixel;
  layout->stride = (rowBits + 31) / 32 * 4;
  // Every row must be present; only the last row's padding may be missing.
  const std::uint64_t needed = layout->stride * (layout->height - 1) + (rowBits + 7) / 8;
  return needed <= size - pixelOffset;
}

bool ReadLayout(const unsigned char* data, std::size_t size, Layout* layout) {
  if (data == nullptr || size < kFileHeaderBytes + 4) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t pixelOffset = U32(data + kPixelOffsetAt);
  const std::uint32_t headerSize = U32(data + kHeaderSizeAt);
  if (headerSize != kInfoHeaderBytes && headerSize != kV4HeaderBytes &&
      headerSize != kV5HeaderBytes) {
    return false;
  }
  const std::size_t headerEnd = kFileHeaderBytes + headerSize;
  if (size < headerEnd) return false;
  if (U16(data + kPlanesAt) != 1) return false;
  if (!ReadSize(data, layout)) return false;
  const std::uint32_t bits = U16(data + kBitsPerPixelAt);
  if (!IsKnownDepth(bits)) return false;
  layout->bitsPerPixel = bits;
  return ReadCompression(data, size, layout) && ReadColorTable(data, size, headerEnd, layout) &&
         HoldsPixels(size, pixelOffset, headerEnd, layout);
}

Colorref PaletteColor(const Layout& layout, std::uint32_t index) {
  // An index past a short table shows black, as a missing table entry would.
  return index < layout.palette.size() ? layout.palette[index] : kBlack;
}

void DecodeRow(const Layout& layout, const unsigned char* row, Colorref* out) {
  const std::uint32_t w = layout.width;
  switch (layout.bitsPerPixel) {
    case 1:
      for (std::uint32_t x = 0; x < w; ++x) {
        out[x] = PaletteColor(layout, (row[x / 8] >> (7 - x % 8)) & 1u);
      }
      break;
    case 4:
      for (std::uint32_t x = 0; x < w; ++x) {
        const unsigned byte = row[x / 2];
        out[x] = PaletteColor(layout, (x % 2 == 0) ? (byte >> 4) : (byte & 0x0Fu));
      }
      break;
    case 8:
      for (std::uint32_t x = 0; x < w; ++x) out[x] = PaletteColor(layout, row[x]);
      break;
    case 16:
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint32_t pixel = U16(row + 2 * static_cast<std::size_t>(x));
        out[x] = MakeRgb(layout.red.Extract(pixel), layout.green.Extract(pixel),
                         layout.blue.Extract(pixel));
      }
      break;
    case 24:
      for (std::uint32_t x = 0; x < w; ++x) {
        const unsigned char* p = row + 3 * static_cast<std::size_t>(x);
        out[x] = MakeRgb(p[2], p[1], p[0]);
      }
      break;
    default:  // 32
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint32_t pixel = U32(row + 4 * static_cast<std::size_t>(x));
        out[x] = MakeRgb(layout.red.Extract(pixel), layout.green.Extract(pixel),
                         layout.blue.Extract(pixel));
      }
      break;
  }
}

// Decodes RLE8 or RLE4 data into pixels (row 0 at the top). Runs and literal
// groups that pass the row's end are cut there; pixels that the data skips or
// never reaches keep colour 0 of the table. Linear in data and pixels.
void DecodeRunLength(const Layout& layout, const unsigned char* data, std::size_t size,
                     PixelVector& pixels) {
  const std::uint32_t w = layout.width;
  const std::uint32_t h = layout.height;
  const bool four = layout.bitsPerPixel == 4;
  std::fill(pixels.begin(), pixels.end(), PaletteColor(layout, 0));
  std::uint64_t x = 0;    // wide: runs past the row's end only move it on
  std::uint32_t row = 0;  // counted from the bottom
  const auto put = [&](unsigned index) {
    if (x < w && row < h)
      pixels[static_cast<std::size_t>(h - 1 - row) * w + x] = PaletteColor(layout, index);
    ++x;
  };
  std::size_t at = 0;
  while (at + 1 < size && row < h) {
    const unsigned count = data[at];
    const unsigned value = data[at + 1];
    at += 2;
    if (count > 0) {
      // A run: one index, or two alternating ones in RLE4.
      const auto n = static_cast<unsigned>(std::min<std::uint64_t>(count, x < w ? w - x : 0));
      for (unsigned i = 0; i < n; ++i)
        put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0Fu) : value);
      x += count - n;
    } else if (value == 0) {  // end of row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // move right and up
      if (at + 1 >= size) break;
      x += data[at];
      row += data[at + 1];
      at += 2;
    } else {  // a literal group of `value` indices, padded to a 16-bit boundary
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (bytes > size - at) break;
      const auto n = static_cast<unsigned>(std::min<std::uint64_t>(value, x < w ? w - x : 0));
      for (unsigned i = 0; i < n; ++i) {
        put(four ? ((i % 2 == 0) ? data[at + i / 2] >> 4 : data[at + i / 2] & 0x0Fu)
                 : data[at + i]);
      }
      x += value - n;
      at += bytes + (bytes % 2);
    }
  }
}

}  // namespace

bool DecodeBitmap(const unsigned char* data, std::size_t size, Picture* out) {
  if (out == nullptr) return false;
  Layout layout;
  if (!ReadLayout(data, size, &layout)) return false;

  Picture picture(static_cast<int>(layout.width), static_cast<int>(layout.height));
  PixelVector& pixels = picture.MutablePixels();
  if (layout.runLength) {
    DecodeRunLength(layout, data + layout.pixelOffset, size - layout.pixelOffset, pixels);
    *out = std::move(picture);
    return true;
  }
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    const std::uint32_t stored = layout.topDown ? y : layout.height - 1 - y;
    const unsigned char* row = data + layout.pixelOffset + layout.stride * stored;
    DecodeRow(layout, row, &pixels[static_cast<std::size_t>(y) * layout.width]);
  }
  *out = std::move(picture);
  return true;
}

bool LoadBitmapFile(const std::wstring& path, Picture* out, std::vector<unsigned char>* bytes) {
  std::vector<unsigned char> read;
  if (!ReadWholeFile(path, kMaxBitmapFileBytes, &read, {"BM"}, kFileIsNotBitmap)) return false;
  if (!DecodeBitmap(read.data(), read.size(), out)) {
    errno = kFileIsNotBitmap;
    return false;
  }
  if (bytes != nullptr) *bytes = std::move(read);
  return true;
}
