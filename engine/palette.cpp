/*
 * Fills the colour table that ColorAt cycles through, from an array or from palette text, and
 * computes the built-in colours. Parsing is written once as templates over a byte source offering
 * Peek and Advance, so memory and files follow the same rules. Both ways of filling drop the old
 * table before the new one is ready, so a failure after that point leaves ColorAt on its fallback
 * colour.
 */
#include "engine/palette.h"

#include <cctype>
#include <cstdint>
#include <new>

#include "engine/file_io.h"

const unsigned char kBuiltInRamp[85] = {
    0,   4,   8,   8,   12,  16,  20,  20,  24,  28,  32,  32,  36,  40,  44,  44,  48,
    52,  56,  56,  60,  64,  68,  68,  72,  76,  80,  80,  84,  88,  88,  92,  96,  100,
    100, 104, 108, 112, 112, 116, 120, 124, 124, 128, 132, 136, 136, 140, 144, 148, 148,
    152, 156, 160, 160, 164, 168, 168, 172, 176, 180, 180, 184, 188, 192, 192, 196, 200,
    204, 204, 208, 212, 216, 216, 220, 224, 228, 228, 232, 236, 240, 240, 244, 248, 252};

// Three 85-entry stretches whose ends meet: entries 84 and 85 are both (252, 252, 0), and 169 and
// 170 both (252, 0, 0). Entries 254 and 0 are both (0, 0, 252), so cycling shows no jump.
void BuildBuiltInColors(Colorref (&table)[kBuiltInColorCount]) {
  for (int t = 0; t < 85; ++t) {
    const unsigned up = kBuiltInRamp[t];
    const unsigned down = kBuiltInRamp[84 - t];
    table[t] = MakeRgb(up, up, down);
    table[85 + t] = MakeRgb(252, down, 0);
    table[170 + t] = MakeRgb(down, 0, up);
  }
}

// The old table is freed first, so source must not point into it.
int Palette::SetColors(const Colorref* source, int n) {
  colors.reset();
  colorCount = 0;
  // The cut to 16 bits comes before the range test: 40000 becomes -25536 and is refused, 65537
  // becomes 1 and is accepted.
  const auto count = static_cast<std::int16_t>(n);
  if (count <= 0 || source == nullptr) return 2;
  colors.reset(new (std::nothrow) Colorref[static_cast<std::size_t>(count)]);
  if (!colors) return 2;
  for (int i = 0; i < count; ++i) colors[i] = source[i];
  colorCount = count;
  return 1;
}

namespace {

// Bytes from memory, as the stream scanf reads.
class MemoryBytes {
 public:
  MemoryBytes(const char* data, std::size_t size) : data_(data), size_(size) {}
  // The unsigned char cast keeps byte 0xFF distinct from EOF and within the range std::isspace
  // accepts.
  int Peek() const { return pos_ < size_ ? static_cast<unsigned char>(data_[pos_]) : EOF; }
  void Advance() { ++pos_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Bytes from a file in blocks, so that any size of file reads in bounded memory.
class FileBytes {
 public:
  explicit FileBytes(std::FILE* file) : file_(file) {}
  int Peek() {
    // Refills only when the block is used up, so repeated Peeks return the same byte. Advance
    // relies on a preceding Peek that was not EOF.
    if (pos_ == size_) {
      size_ = std::fread(block_, 1, sizeof block_, file_);
      pos_ = 0;
      if (size_ == 0) return EOF;
    }
    return static_cast<unsigned char>(block_[pos_]);
  }
  void Advance() { ++pos_; }

 private:
  std::FILE* file_;
  char block_[16384];
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
};

template <typename Bytes>
void SkipSpace(Bytes& in) {
  while (in.Peek() != EOF && std::isspace(in.Peek())) in.Advance();
}

template <typename Bytes>
bool IsDigit(Bytes& in) {
  const int c = in.Peek();
  return c >= '0' && c <= '9';
}

// "%hu": white space, an optional sign, decimal digits. The value saturates
// like strtoul and is then cut to 16 bits.
template <typename Bytes>
bool ScanUnsignedShort(Bytes& in, unsigned* value) {
  SkipSpace(in);
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Advance();
  }
  if (!IsDigit(in)) return false;
  std::uint64_t number = 0;
  bool overflow = false;
  while (IsDigit(in)) {
    const unsigned digit = static_cast<unsigned>(in.Peek() - '0');
    // Tests before multiplying whether number * 10 + digit would pass UINT64_MAX. Later digits are
    // still consumed, so the next number starts in the right place.
    if (number > (UINT64_MAX - digit) / 10) overflow = true;
    if (!overflow) number = number * 10 + digit;
    in.Advance();
  }
  if (overflow) number = UINT64_MAX;
  // "-1" wraps and is cut to 65535; "65536" is cut to 0. An overflowing number gives 65535 with
  // either sign.
  if (negative && !overflow) number = 0 - number;
  *value = static_cast<unsigned>(number & 0xFFFFu);
  return true;
}

// A colour is stored only once all three numbers are read: "1 2 3 4 5" yields one colour.
template <typename Bytes>
int ParseColors(Bytes& in, Colorref* out, int maxCount) {
  int count = 0;
  while (count < maxCount) {
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    if (!ScanUnsignedShort(in, &red) || !ScanUnsignedShort(in, &green) ||
        !ScanUnsignedShort(in, &blue)) {
      break;
    }
    SkipSpace(in);
    out[count++] = MakeRgb(red, green, blue);
  }
  return count;
}

}  // namespace

int ParsePaletteText(const char* data, std::size_t size, Colorref* out, int maxCount) {
  MemoryBytes in(data, size);
  return ParseColors(in, out, maxCount);
}

int Palette::LoadFile(const std::wstring& path, int maxCount) {
  if (path.empty() || maxCount <= 0) return 0;
  UniqueFile file = OpenFile(path, "rb");
  if (!file) return 0;
  return LoadFrom(file.get(), maxCount);
}

// Reads whole blocks, so the file may end up positioned beyond the last colour parsed.
int Palette::LoadFrom(std::FILE* file, int maxCount) {
  if (file == nullptr || maxCount <= 0) return 0;
  colors.reset();
  colorCount = 0;
  std::unique_ptr<Colorref[]> table(new (std::nothrow)
                                        Colorref[static_cast<std::size_t>(maxCount)]);
  if (!table) return 0;

  // On the heap, because the object carries its 16 KB block.
  auto in = std::make_unique<FileBytes>(file);
  const int count = ParseColors(*in, table.get(), maxCount);
  // Installed even when count is 0; ColorAt then returns the fallback. The array has room for
  // maxCount, but only the first colorCount entries are set.
  colors = std::move(table);
  colorCount = count;
  return count;
}
