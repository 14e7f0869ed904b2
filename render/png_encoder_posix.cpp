#include "render/png_encoder.h"

#include <png.h>

#include <cstddef>

#include "engine/colors.h"

bool EncodePng(const Picture& picture, std::vector<unsigned char>* out) {
  if (!picture.IsValid()) return false;
  const auto width = static_cast<std::size_t>(picture.Width());
  const auto height = static_cast<std::size_t>(picture.Height());
  std::vector<unsigned char> rgb(width * height * 3);
  for (std::size_t i = 0; i < width * height; ++i) {
    const Colorref c = picture.Pixels()[i];
    rgb[3 * i] = static_cast<unsigned char>(RedOf(c));
    rgb[3 * i + 1] = static_cast<unsigned char>(GreenOf(c));
    rgb[3 * i + 2] = static_cast<unsigned char>(BlueOf(c));
  }

  // libpng's simplified interface: no setjmp, and it writes no time stamp, so
  // the same picture always gives the same bytes. Compressed once into room
  // for the largest stream it can give; the fastest filter choice takes a
  // quarter of the time of the default here, and our pictures' large flat
  // areas come out no larger.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;
  const auto stride = static_cast<png_int_32>(width * 3);
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  out->resize(size);
  bool ok =
      png_image_write_to_memory(&image, out->data(), &size, 0, rgb.data(), stride, nullptr) != 0;
  if (!ok && size > out->size()) {
    // The bound fell short (it may wrap on a 32-bit system): the size it needs.
    png_image_free(&image);
    image.warning_or_error = 0;
    out->resize(size);
    ok = png_image_write_to_memory(&image, out->data(), &size, 0, rgb.data(), stride, nullptr) != 0;
  }
  png_image_free(&image);
  out->resize(ok ? size : 0);
  return ok;
}
