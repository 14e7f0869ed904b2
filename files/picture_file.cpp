/*
 * Saves and loads picture files: a 24-bit bitmap followed by a trailer with a four-byte type
 * number, low byte first, and an optional parameter text. Saving gathers number and text, encodes
 * everything into one buffer and then replaces the target. Loading decodes the bitmap, computes
 * from its size where the trailer starts, and reads the view's corners from the text. Those
 * corners, compared with the view held before, decide which transition is played.
 */
#include "files/picture_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/file_io.h"
#include "engine/fractal.h"
#include "engine/number_text.h"
#include "files/bitmap_decoder.h"
#include "files/bitmap_encoder.h"

namespace {

constexpr std::uint32_t kParameterReadBytes = 255;

bool IsSeparator(wchar_t c) {
#ifdef _WIN32
  return c == L'\\';
#else
  // Native paths use '/', so it separates folders here as well.
  return c == L'\\' || c == L'/';
#endif
}

std::size_t LastSeparator(const std::wstring& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i - 1;
  }
  return std::wstring::npos;
}

class FileSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  bool Seek(long long offset) {
    // fseek takes a long, which has 32 bits on Windows, so a larger offset is refused here instead
    // of being cut by the cast.
    if (offset < 0 || offset > LONG_MAX) return false;
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
  }
  std::size_t Read(unsigned char* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, file_);
  }

 private:
  std::FILE* file_;
};

// Seeking past the end succeeds and reading there gives nothing, as with a file.
class MemorySource {
 public:
  MemorySource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool Seek(long long offset) {
    if (offset < 0) return false;
    position_ = static_cast<unsigned long long>(offset);
    return true;
  }
  std::size_t Read(unsigned char* buffer, std::size_t count) {
    // Seek may have left the position past the end, so this test has to come before the
    // subtraction below, which would wrap to a huge count.
    if (data_ == nullptr || position_ >= size_) return 0;
    const std::size_t available = size_ - static_cast<std::size_t>(position_);
    const std::size_t n = count < available ? count : available;
    for (std::size_t i = 0; i < n; ++i) buffer[i] = data_[position_ + i];
    position_ += n;
    return n;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  unsigned long long position_ = 0;
};

// A failed seek leaves both outputs as they were. With fewer than four bytes left, the number is
// kept but the text is still cleared. The text ends at a zero unit, at the end of the data or at
// capacityBytes, whichever comes first: 255 bytes hold at most 127 characters.
template <typename Source>
void ReadTrailer(Source& source, long long offset, int* typeNumber, std::wstring* text,
                 int capacityBytes) {
  if (!source.Seek(offset)) return;
  unsigned char number[4];
  if (source.Read(number, 4) == 4 && typeNumber != nullptr) {
    *typeNumber = static_cast<int>(static_cast<std::uint32_t>(number[0]) |
                                   (static_cast<std::uint32_t>(number[1]) << 8) |
                                   (static_cast<std::uint32_t>(number[2]) << 16) |
                                   (static_cast<std::uint32_t>(number[3]) << 24));
  }
  std::vector<unsigned char> bytes(capacityBytes > 0 ? static_cast<std::size_t>(capacityBytes) : 0);
  const std::size_t got = bytes.empty() ? 0 : source.Read(bytes.data(), bytes.size());
  if (text == nullptr) return;
  // An odd last byte is half a character and is dropped by the terminator.
  text->clear();
  for (std::size_t i = 0; i + 1 < got; i += 2) {
    const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == L'\0') break;
    text->push_back(unit);
  }
}

// Returns the end of what it wrote: two bytes a character and the terminator.
unsigned char* PutUtf16(const std::wstring& text, unsigned char* out) {
  // One 16-bit unit per character, as the settings store keeps it.
  for (wchar_t c : text) {
    const auto unit = static_cast<std::uint32_t>(c) & 0xFFFFu;
    *out++ = static_cast<unsigned char>(unit & 0xFFu);
    *out++ = static_cast<unsigned char>(unit >> 8);
  }
  *out++ = 0;
  *out++ = 0;
  return out;
}

// The text must begin with four numbers separated by commas; whatever follows the fourth is not
// looked at. After a false result corners may be partly filled and must not be used.
bool ScanViewCorners(const std::wstring& text, double corners[4]) {
  const std::string narrow = NarrowAscii(text);
  NumberScanner scan(narrow);
  return scan.Double(&corners[0]) && scan.Literal(',') && scan.Double(&corners[1]) &&
         scan.Literal(',') && scan.Double(&corners[2]) && scan.Literal(',') &&
         scan.Double(&corners[3]);
}

}  // namespace

// Rows are padded to 4 bytes: width 5 needs 15 bytes and takes 4 * (18 / 4) = 16, so with height 2
// the trailer starts at 58 + 32 = 90. This must agree with the layout EncodeBitmap24Into writes.
// The -1 for a negative size is refused by Seek in both sources, so nothing is read then.
long long TrailerOffset(int width, int height) {
  if (width < 0 || height < 0) return -1;
  const long long rowBytes = 4 * ((3 * static_cast<long long>(width) + 3) / 4);
  return kBitmapHeaderBytes + static_cast<long long>(height) * rowBytes;
}

// Only a file that cannot be opened is reported; a missing or short trailer still returns success.
FileResult ReadFileTrailer(const std::wstring& path, int width, int height, int* typeNumber,
                           std::wstring* text, int capacityBytes) {
  UniqueFile file = OpenFile(path, "rb");
  if (!file) return kFileNotFound;
  FileSource source(file.get());
  ReadTrailer(source, TrailerOffset(width, height), typeNumber, text, capacityBytes);
  return kFileSuccess;
}

FileResult ReadFileTrailerFromMemory(const unsigned char* data, std::size_t size, int width,
                                     int height, int* typeNumber, std::wstring* text,
                                     int capacityBytes) {
  MemorySource source(data, size);
  ReadTrailer(source, TrailerOffset(width, height), typeNumber, text, capacityBytes);
  return kFileSuccess;
}

// Shared edges count as inside, so a view lies inside an equal one.
bool ViewLiesInside(const ViewWindow& part, const ViewWindow& whole) {
  return part.xmin >= whole.xmin && part.ymin >= whole.ymin && part.xmax <= whole.xmax &&
         part.ymax <= whole.ymax;
}

// Places part in the pixels of whole. Rows count downwards while y grows upwards, so ymax gives
// the top. With whole starting at (0, 0), 100 pixels a unit and lastRow 199, a part from 0.5 to 1
// on both axes gives left 50, right 100, top 99 and bottom 149. rect is written only when all four
// values convert.
bool ViewRectWithin(const ViewWindow& part, const ViewWindow& whole, PixelRect* rect) {
  const double kx = whole.pixelsPerUnitX;
  const double ky = whole.pixelsPerUnitY;
  const double lastRow = static_cast<double>(whole.lastRow);
  PixelRect r;
  if (!TruncateToInt((part.xmin - whole.xmin) * kx, &r.left) ||
      !TruncateToInt(lastRow - (part.ymax - whole.ymin) * ky, &r.top) ||
      !TruncateToInt((part.xmax - whole.xmin) * kx, &r.right) ||
      !TruncateToInt(lastRow - (part.ymin - whole.ymin) * ky, &r.bottom)) {
    return false;
  }
  *rect = r;
  return true;
}

// The path is shortened before the separator is sought. The separator is dropped with the name,
// and a path without one comes back whole, apart from the shortening.
std::wstring PictureFolderOf(const std::wstring& path) {
  std::wstring folder = path.substr(0, Fractal::kPathCapacity - 1);
  const std::size_t cut = LastSeparator(folder);
  if (cut != std::wstring::npos) folder.resize(cut);
  return folder;
}

// The text is read from the settings under the type's name, after SaveParameters has run. If the
// store yields no string, parameters stays unset and a saved file carries the type number alone.
PictureFileText GatherPictureFileText(Fractal& fractal) {
  PictureFileText text;
  text.typeNumber = fractal.typeId;
  fractal.SaveParameters();
  std::wstring parameters;
  if (fractal.settings.ReadString(fractal.typeName.c_str(), &parameters, kParameterReadBytes)) {
    text.parameters = std::move(parameters);
  }
  return text;
}

PictureFileFields GatherPictureFileFields(Fractal& fractal) {
  PictureFileFields fields;
  {
    std::lock_guard<std::mutex> lock(fractal.DrawingLock());
    fields.picture = fractal.picture;
  }
  // Assigns only the base part, so the picture copied above stays. The drawing lock is already
  // released here.
  static_cast<PictureFileText&>(fields) = GatherPictureFileText(fractal);
  return fields;
}

// A failed save never touches the target: the file is written completely
// beside it and then takes its place (engine/file_io.h).
namespace {

// The whole file in bytes that start at zero (Bytes' allocator zeroes them).
template <class Bytes>
Bytes EncodePictureFile(Fractal& fractal) {
  const PictureFileText fields = GatherPictureFileText(fractal);
  const std::size_t bitmapBytes = Bitmap24Bytes(fractal.width, fractal.height);
  // Has to match what is written below: ten characters take 4 + 20 + 2 = 26 bytes, an empty text
  // 6, and an unset one 4, without a terminator.
  const std::size_t trailerBytes = 4 + (fields.parameters ? 2 * fields.parameters->size() + 2 : 0);
  Bytes bytes(bitmapBytes + trailerBytes);
  {
    // Encoded from the picture itself, as it is at this moment (the
    // calculation may be drawing), instead of from a copy.
    std::lock_guard<std::mutex> lock(fractal.DrawingLock());
    // The encoder joins its helper threads before returning, so none of them reads the picture
    // after the lock is released.
    EncodeBitmap24Into(fractal.picture, fractal.width, fractal.height, bytes.data(),
                       fractal.saveThreads);
  }
  unsigned char* trailer = bytes.data() + bitmapBytes;
  const auto type = static_cast<std::uint32_t>(fields.typeNumber);
  for (int shift = 0; shift < 32; shift += 8) {
    *trailer++ = static_cast<unsigned char>((type >> shift) & 0xFFu);
  }
  if (fields.parameters) PutUtf16(*fields.parameters, trailer);
  return bytes;
}

}  // namespace

std::vector<unsigned char> PictureFileBytes(Fractal& fractal) {
  return EncodePictureFile<std::vector<unsigned char>>(fractal);
}

FileResult Fractal::SaveToFile(const std::wstring& path) {
  if (path.empty()) {
    errno = kFileNameIsEmpty;
    return kFileNotCreated;
  }
  // Zeroed pages, first touched by the encoder's threads.
  const auto bytes =
      EncodePictureFile<std::vector<unsigned char, ZeroedAllocator<unsigned char>>>(*this);
  if (!ReplaceFileContents(path, bytes.data(), bytes.size(), saveDurability))
    return kFileNotCreated;

  // Reached only once the file is in place, so a failed save leaves the remembered folder as it
  // was.
  imagePath = PictureFolderOf(path);
  settings.WriteString(L"ImagePath", imagePath.c_str());
  return kFileSuccess;
}

bool ReadPictureFile(const std::wstring& path, PictureFile* file) {
  return LoadBitmapFile(path, &file->picture, &file->bytes);
}

FileResult Fractal::LoadFromFile(const std::wstring& path, bool animate) {
  // Read once: the path may name a pipe, and the file may change meanwhile.
  PictureFile file;
  // Returns before any member is changed, so a failed load keeps the current picture and fileView.
  if (!ReadPictureFile(path, &file)) return kFileNotPicture;
  return ShowPictureFile(file, animate);
}

FileResult Fractal::ShowPictureFile(const PictureFile& file, bool animate) {
  const Picture& filePicture = file.picture;
  const std::vector<unsigned char>& bytes = file.bytes;
  const int fileWidth = filePicture.Width();
  const int fileHeight = filePicture.Height();

  ReadFileTrailerFromMemory(bytes.data(), bytes.size(), fileWidth, fileHeight, &fileTypeId,
                            &fileParameters, fileParametersLimit);

  // Copied before the new corners replace it, for the comparison below. If the text holds no
  // corners, both views stay the same.
  const ViewWindow oldView = fileView;
  double corners[4];
  if (ScanViewCorners(fileParameters, corners)) {
    fileView.SetCorners(corners[0], corners[1], corners[2], corners[3]);
  }

  // Takes the lock for the stretch alone; AnimateZoom is called below without it being held.
  const auto showOnPicture = [&] {
    std::lock_guard<std::mutex> lock(DrawingLock());
    picture.StretchFrom(filePicture, 0, 0, width, height, 0, 0, fileWidth, fileHeight);
  };

  PixelRect rect;
  // Without the scratch picture the animation draws nothing; show the file directly.
  if (!animate || !animationPicture.IsValid()) {
    showOnPicture();
  } else if (ViewLiesInside(fileView, oldView)) {
    if (ViewRectWithin(fileView, oldView, &rect)) {
      // The scratch picture has to hold the new file's picture before the animation starts.
      animationPicture.StretchFrom(filePicture, 0, 0, animationPicture.Width(),
                                   animationPicture.Height(), 0, 0, fileWidth, fileHeight);
      AnimateZoom(rect, true, true);
    } else {
      // A view too degenerate to place: show the picture without the transition.
      showOnPicture();
    }
  } else {
    // The roles are swapped: the old view is placed in the new one. The two may also overlap
    // partly or not at all, so rect can reach outside the picture. If it cannot be computed, only
    // the transition is skipped.
    if (ViewRectWithin(oldView, fileView, &rect)) AnimateZoom(rect, false, true);
    showOnPicture();
  }
  return kFileSuccess;
}
