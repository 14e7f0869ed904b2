#include "render/png_file.h"

#include <cerrno>
#include <vector>

#include "engine/file_io.h"
#include "engine/fractal.h"
#include "files/picture_file.h"
#include "files/png_text.h"
#include "render/deep_render.h"
#include "render/png_encoder.h"

bool EncodePngFile(Fractal& fractal, const std::vector<unsigned char>& moreChunks,
                   std::vector<unsigned char>* png) {
  const PictureFileFields fields = GatherPictureFileFields(fractal);
  std::vector<unsigned char> chunks =
      PictureTextChunks(fields.typeNumber, fields.parameters, DeepViewText(fractal));
  chunks.insert(chunks.end(), moreChunks.begin(), moreChunks.end());
  return EncodePng(fields.picture, png) && InsertAfterHeader(png, chunks);
}

bool SavePngFile(Fractal& fractal, const std::vector<unsigned char>& moreChunks,
                 const std::wstring& path, std::string* reason) {
  std::vector<unsigned char> png;
  if (!EncodePngFile(fractal, moreChunks, &png)) {
    *reason = "the PNG encoder failed";
    return false;
  }
  errno = 0;
  if (!ReplaceFileContents(path, png, fractal.saveDurability)) {
    *reason = FileErrorText(errno);
    return false;
  }
  return true;
}
