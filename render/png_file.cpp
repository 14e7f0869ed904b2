/*
 * Encodes a fractal's picture, together with its type and parameter text, into PNG bytes, and can
 * put those bytes into a file. Saving encodes into memory first and touches the target only after
 * the encoder has succeeded. The fractal's picture is read only while its drawing lock is held.
 */
#include "render/png_file.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include "engine/file_io.h"
#include "engine/fractal.h"
#include "files/picture_file.h"
#include "files/png_text.h"
#include "render/picture_quality.h"
#include "render/png_encoder.h"

bool EncodePngFile(Fractal& fractal, const PngExtras& extras, std::vector<unsigned char>* png) {
  const PictureFileText fields = GatherPictureFileText(fractal);
  std::vector<unsigned char> chunks =
      PictureTextChunks(fields.typeNumber, fields.parameters, extras.view);
  chunks.insert(chunks.end(), extras.chunks.begin(), extras.chunks.end());
  if (extras.boxFactor > 1) {
    // The file's pixels are the samples' means: a picture of their own.
    Picture averaged;
    {
      // The lock covers the averaging alone; the encoder then works on the local picture after the
      // lock is released.
      std::lock_guard<std::mutex> lock(fractal.DrawingLock());
      averaged = BoxFilter(fractal.picture, extras.boxFactor);
    }
    return EncodePng(averaged, chunks, fractal.saveThreads, png);
  }
  // Encoded from the picture itself, as a bitmap save does, not from a copy.
  std::lock_guard<std::mutex> lock(fractal.DrawingLock());
  return EncodePng(fractal.picture, chunks, fractal.saveThreads, png);
}

bool SavePngFile(Fractal& fractal, const PngExtras& extras, const std::wstring& path,
                 std::string* reason) {
  std::vector<unsigned char> png;
  if (!EncodePngFile(fractal, extras, &png)) {
    *reason = "the PNG encoder failed";
    return false;
  }
  // Cleared first, so that an error left by an earlier call is not reported as the reason here.
  errno = 0;
  if (!ReplaceFileContents(path, png, fractal.saveDurability)) {
    *reason = FileErrorText(errno);
    return false;
  }
  return true;
}
