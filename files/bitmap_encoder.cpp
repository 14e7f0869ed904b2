#include "files/bitmap_encoder.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/fractal.h"

namespace {

void Put16(unsigned char* p, std::uint32_t value) {
  p[0] = static_cast<unsigned char>(value & 0xFFu);
  p[1] = static_cast<unsigned char>((value >> 8) & 0xFFu);
}
void Put32(unsigned char* p, std::uint32_t value) {
  Put16(p, value & 0xFFFFu);
  Put16(p + 2, value >> 16);
}

}  // namespace

namespace {

// Fewer pixels than this are not worth a thread of their own.
constexpr long long kPixelsPerThread = 1 << 19;

// A pixel's three bytes, blue first, as the low 24 bits of a word: the
// colour's bytes reversed (red lowest) and the spare top byte shifted out.
std::uint32_t BgrOf(Colorref c) { return __builtin_bswap32(c) >> 8; }

// Low byte first, whatever the processor's order (one store where it is the same).
void StoreWord(unsigned char* p, std::uint32_t word) {
  p[0] = static_cast<unsigned char>(word & 0xFFu);
  p[1] = static_cast<unsigned char>((word >> 8) & 0xFFu);
  p[2] = static_cast<unsigned char>((word >> 16) & 0xFFu);
  p[3] = static_cast<unsigned char>(word >> 24);
}

void PutBgr(unsigned char* p, std::uint32_t bgr) {
  p[0] = static_cast<unsigned char>(bgr & 0xFFu);
  p[1] = static_cast<unsigned char>((bgr >> 8) & 0xFFu);
  p[2] = static_cast<unsigned char>(bgr >> 16);
}

void EncodeRows(const Picture& picture, int w, int h, int firstRow, int endRow,
                unsigned char* pixels) {
  const std::size_t rowBytes = static_cast<std::size_t>(BitmapRowBytes(w));
  for (int y = firstRow; y < endRow; ++y) {
    unsigned char* row = pixels + rowBytes * static_cast<std::size_t>(h - 1 - y);
    // The picture's own row where it has one; black beyond it.
    const int inside = y < picture.Height() ? std::min(w, picture.Width()) : 0;
    const Colorref* source = inside > 0 ? picture.Row(y) : nullptr;
    int x = 0;
    // Four pixels fill three words: whole words instead of a byte at a time.
    for (; x + 4 <= inside; x += 4) {
      const std::uint32_t p0 = BgrOf(source[x]);
      const std::uint32_t p1 = BgrOf(source[x + 1]);
      const std::uint32_t p2 = BgrOf(source[x + 2]);
      const std::uint32_t p3 = BgrOf(source[x + 3]);
      unsigned char* out = row + 3 * x;
      StoreWord(out, p0 | p1 << 24);
      StoreWord(out + 4, p1 >> 8 | p2 << 16);
      StoreWord(out + 8, p2 >> 16 | p3 << 8);
    }
    for (; x < w; ++x) PutBgr(row + 3 * x, x < inside ? BgrOf(source[x]) : BgrOf(kBlack));
  }
}

}  // namespace

std::size_t Bitmap24Bytes(int width, int height) {
  const int w = width > 0 ? width : 0;
  const int h = height > 0 ? height : 0;
  return kBitmapHeaderBytes +
         static_cast<std::size_t>(BitmapRowBytes(w)) * static_cast<std::size_t>(h);
}

std::vector<unsigned char> EncodeBitmap24(const Picture& picture, int width, int height) {
  std::vector<unsigned char> out(Bitmap24Bytes(width, height), 0);
  EncodeBitmap24Into(picture, width, height, out.data(), 1);
  return out;
}

void EncodeBitmap24Into(const Picture& picture, int width, int height, unsigned char* out,
                        int threads) {
  const int w = width > 0 ? width : 0;
  const int h = height > 0 ? height : 0;
  const std::size_t total = Bitmap24Bytes(w, h);
  unsigned char* header = out;
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, static_cast<std::uint32_t>(total));
  Put32(header + 10, kBitmapHeaderBytes);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<std::uint32_t>(w));
  Put32(header + 22, static_cast<std::uint32_t>(h));
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  // Compression, image size, resolutions, colour counts and the spare entry stay 0.

  unsigned char* pixels = out + kBitmapHeaderBytes;
  const long long byPixels = static_cast<long long>(w) * h / kPixelsPerThread;
  const int bands = static_cast<int>(std::clamp<long long>(byPixels, 1, std::max(threads, 1)));
  std::vector<std::thread> helpers;
  for (int b = 1; b < bands; ++b) {
    const int first = static_cast<int>(static_cast<long long>(h) * b / bands);
    const int end = static_cast<int>(static_cast<long long>(h) * (b + 1) / bands);
    try {
      helpers.emplace_back([&, first, end] { EncodeRows(picture, w, h, first, end, pixels); });
    } catch (const std::system_error&) {
      EncodeRows(picture, w, h, first, end, pixels);  // no thread to be had: here, then
    }
  }
  EncodeRows(picture, w, h, 0, static_cast<int>(static_cast<long long>(h) / bands), pixels);
  for (std::thread& helper : helpers) helper.join();
}
