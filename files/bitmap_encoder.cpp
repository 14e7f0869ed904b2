#include "files/bitmap_encoder.h"

#include <algorithm>
#include <cstdint>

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

std::vector<unsigned char> EncodeBitmap24(const Picture& picture, int width, int height,
                                          std::size_t spareCapacity) {
  const int w = width > 0 ? width : 0;
  const int h = height > 0 ? height : 0;
  const std::size_t rowBytes = static_cast<std::size_t>(BitmapRowBytes(w));
  const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(h);
  std::vector<unsigned char> out;
  out.reserve(kBitmapHeaderBytes + pixelBytes + spareCapacity);
  out.resize(kBitmapHeaderBytes + pixelBytes, 0);

  unsigned char* header = out.data();
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, static_cast<std::uint32_t>(kBitmapHeaderBytes + pixelBytes));
  Put32(header + 10, kBitmapHeaderBytes);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<std::uint32_t>(w));
  Put32(header + 22, static_cast<std::uint32_t>(h));
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  // Compression, image size, resolutions, colour counts and the spare entry stay 0.

  for (int y = 0; y < h; ++y) {
    unsigned char* row =
        out.data() + kBitmapHeaderBytes + rowBytes * static_cast<std::size_t>(h - 1 - y);
    // The picture's own row where it has one; black beyond it.
    const int inside = y < picture.Height() ? std::min(w, picture.Width()) : 0;
    const Colorref* source = inside > 0 ? picture.Row(y) : nullptr;
    for (int x = 0; x < w; ++x) {
      const Colorref c = x < inside ? source[x] : kBlack;
      row[3 * x] = static_cast<unsigned char>(BlueOf(c));
      row[3 * x + 1] = static_cast<unsigned char>(GreenOf(c));
      row[3 * x + 2] = static_cast<unsigned char>(RedOf(c));
    }
  }
  return out;
}
