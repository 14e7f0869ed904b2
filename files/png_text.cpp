#include "files/png_text.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/file_io.h"

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kSignatureBytes = sizeof(kSignature);
constexpr std::size_t kChunkFrameBytes = 12;  // length, type, checksum
constexpr std::uint32_t kHeaderDataBytes = 13;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// Ours are far smaller; a larger text chunk is someone else's and is skipped.
constexpr std::uint32_t kMaxReadTextBytes = 4096;
constexpr char kTypeKeyword[] = "Vortaxa type";
constexpr char kParametersKeyword[] = "Vortaxa parameters";
constexpr char kViewKeyword[] = "Vortaxa view";
// A view's decimals may run to hundreds of thousands of digits.
constexpr std::uint32_t kMaxViewTextBytes = 4u << 20;
constexpr char kRenderKeyword[] = "Vortaxa render";

// The table of the byte-at-a-time CRC-32: a file's every chunk is checked.
struct CrcTable {
  std::uint32_t entries[256];
  constexpr CrcTable() : entries() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      entries[n] = c;
    }
  }
};
constexpr CrcTable kCrcTable;

std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i)
    crc = kCrcTable.entries[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

// PNG stores numbers high byte first, unlike the bitmap trailer: 0, 0, 1, 2 gives 258.
std::uint32_t Get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

void Put32(std::vector<unsigned char>* out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<unsigned char>((value >> shift) & 0xFFu));
  }
}

void AppendChunk(std::vector<unsigned char>* out, const char type[4],
                 const std::vector<unsigned char>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // Kept as an index because the inserts may move the buffer. The checksum covers type and data
  // but not the length, so it starts here.
  const std::size_t typeAt = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  Put32(out, Crc32(out->data() + typeAt, 4 + data.size()));
}

bool IsLatin1(const std::wstring& text) {
  for (wchar_t c : text) {
    // A zero cannot stand in the text of a tEXt chunk, so it rules that form out as well.
    if (c == L'\0' || static_cast<std::uint32_t>(c) > 0xFFu) return false;
  }
  return true;
}

// tEXt, which common tools show, when the text is Latin-1; else iTXt in UTF-8.
void AppendTextChunk(std::vector<unsigned char>* out, const char* keyword,
                     const std::wstring& text) {
  // The + 1 copies the keyword's terminating zero, which separates it from the text.
  std::vector<unsigned char> data(keyword, keyword + std::strlen(keyword) + 1);
  if (IsLatin1(text)) {
    for (wchar_t c : text) data.push_back(static_cast<unsigned char>(c));
    AppendChunk(out, "tEXt", data);
    return;
  }
  // Not compressed, method 0, no language tag, no translated keyword.
  const unsigned char fields[] = {0, 0, 0, 0};
  data.insert(data.end(), fields, fields + sizeof(fields));
  const std::string utf8 = ToUtf8(text);
  data.insert(data.end(), utf8.begin(), utf8.end());
  AppendChunk(out, "iTXt", data);
}

enum class TextMatch { kOther, kText, kDamaged };

// The text of a tEXt or an uncompressed iTXt chunk with this keyword. A
// compressed iTXt of ours counts as damaged: we never write one.
TextMatch MatchText(const char type[4], const std::vector<unsigned char>& data, const char* keyword,
                    std::wstring* text) {
  const std::size_t length = std::strlen(keyword);
  // The zero after the keyword is compared too, so a longer keyword that merely begins the same is
  // kOther.
  if (data.size() < length + 1 || std::memcmp(data.data(), keyword, length) != 0 ||
      data[length] != 0) {
    return TextMatch::kOther;
  }
  std::size_t at = length + 1;
  if (std::memcmp(type, "tEXt", 4) == 0) {
    text->clear();
    // Latin-1 bytes equal the first 256 Unicode code points, so widening is the whole conversion.
    for (; at < data.size(); ++at) text->push_back(static_cast<wchar_t>(data[at]));
    return TextMatch::kText;
  }
  if (data.size() < at + 2 || data[at] != 0) return TextMatch::kDamaged;
  at += 2;                                // past the flag and the method
  // Both fields may be empty but must end with a zero inside the data; with the zeros
  // AppendTextChunk writes, each pass moves on by one byte.
  for (int skip = 0; skip < 2; ++skip) {  // language tag and translated keyword
    while (at < data.size() && data[at] != 0) ++at;
    if (at >= data.size()) return TextMatch::kDamaged;
    ++at;
  }
  *text = FromUtf8(std::string(data.begin() + static_cast<std::ptrdiff_t>(at), data.end()));
  return TextMatch::kText;
}

bool IsTextChunk(const unsigned char type[4]) {
  return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

// Decimal digits that fit 32 bits, taken as a bitmap trailer takes its 4 bytes.
bool ParseTypeNumber(const std::wstring& text, int* number) {
  // 4294967295, the largest value accepted, has 10 digits, so the 64-bit sum cannot overflow. That
  // value becomes -1, undoing the unsigned form PictureTextChunks writes.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (value > 0xFFFFFFFFu) return false;
  *number = static_cast<int>(static_cast<std::uint32_t>(value));
  return true;
}

// As the bitmap trailer: up to capacity bytes of UTF-16, cut at a zero unit.
std::wstring CutAsTrailer(const std::wstring& text, int capacityBytes) {
  // Whole units only: 5 bytes hold 2. A capacity of zero or less gives an empty text.
  const std::size_t units = capacityBytes > 0 ? static_cast<std::size_t>(capacityBytes) / 2 : 0;
  std::wstring out = text.substr(0, text.find(L'\0'));
  if (out.size() > units) out.resize(units);
  return out;
}

// A cursor over the file's bytes that never reads past their end.
class ByteCursor {
 public:
  ByteCursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  // The next count bytes, or nullptr when fewer are left.
  const unsigned char* Take(std::uint64_t count) {
    if (count > size_ - position_) return nullptr;
    const unsigned char* at = data_ + position_;
    position_ += static_cast<std::size_t>(count);
    return at;
  }
  bool AtEnd() const { return position_ == size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

struct Chunk {
  const unsigned char* type;
  const unsigned char* data;
  std::uint32_t length;
};

// The next chunk, its checksum verified; false when it cannot be walked.
bool NextChunk(ByteCursor& file, Chunk* chunk) {
  const unsigned char* frame = file.Take(8);
  if (frame == nullptr) return false;
  const std::uint32_t length = Get32(frame);
  if (length > kMaxChunkLength) return false;
  const unsigned char* data = file.Take(length);
  const unsigned char* crc = file.Take(4);
  if (data == nullptr || crc == nullptr || Crc32(data, length, Crc32(frame + 4, 4)) != Get32(crc)) {
    return false;
  }
  *chunk = {frame + 4, data, length};
  return true;
}

bool IsType(const Chunk& chunk, const char* type) { return std::memcmp(chunk.type, type, 4) == 0; }

bool HasKeyword(const Chunk& chunk, const char* keyword) {
  const std::size_t length = std::strlen(keyword);
  return chunk.length > length && std::memcmp(chunk.data, keyword, length) == 0 &&
         chunk.data[length] == 0;
}

// Whether a text chunk of any size carries one of our keywords.
bool HasOurKeyword(const Chunk& chunk) {
  return HasKeyword(chunk, kTypeKeyword) || HasKeyword(chunk, kParametersKeyword) ||
         HasKeyword(chunk, kRenderKeyword);
}

struct FoundFields {
  std::optional<int> type;
  std::optional<std::wstring> parameters;
  std::string view;
  std::optional<std::wstring> render;
};

// Our view chunk: tEXt only, since we write only ASCII into it.
bool ReadViewChunk(const Chunk& chunk, FoundFields* found) {
  if (!IsType(chunk, "tEXt") || chunk.length > kMaxViewTextBytes) return false;
  const std::size_t at = std::strlen(kViewKeyword) + 1;
  found->view.assign(reinterpret_cast<const char*>(chunk.data) + at, chunk.length - at);
  return true;
}

// Takes our fields from a text chunk; false when one of ours is damaged.
bool ReadTextChunk(const Chunk& chunk, FoundFields* found) {
  const std::vector<unsigned char> data(chunk.data, chunk.data + chunk.length);
  const char* type = reinterpret_cast<const char*>(chunk.type);
  std::wstring text;
  TextMatch match = MatchText(type, data, kTypeKeyword, &text);
  if (match == TextMatch::kText) {
    int number = 0;
    if (!ParseTypeNumber(text, &number)) return false;
    found->type = number;
  } else if (match == TextMatch::kOther) {
    match = MatchText(type, data, kParametersKeyword, &text);
    if (match == TextMatch::kText) found->parameters = text;
  }
  if (match == TextMatch::kOther) {
    match = MatchText(type, data, kRenderKeyword, &text);
    if (match == TextMatch::kText) found->render = text;
  }
  return match != TextMatch::kDamaged;
}

}  // namespace

bool HasPngSignature(const unsigned char* bytes, std::size_t size) {
  return size >= kSignatureBytes && std::memcmp(bytes, kSignature, kSignatureBytes) == 0;
}

std::vector<unsigned char> PictureTextChunks(int typeNumber,
                                             const std::optional<std::wstring>& text,
                                             const std::string& view) {
  std::vector<unsigned char> out;
  AppendTextChunk(&out, kTypeKeyword, std::to_wstring(static_cast<std::uint32_t>(typeNumber)));
  if (text) AppendTextChunk(&out, kParametersKeyword, *text);
  if (!view.empty()) AppendTextChunk(&out, kViewKeyword, FromUtf8(view));
  return out;
}

std::vector<unsigned char> RenderTextChunk(const std::wstring& text) {
  std::vector<unsigned char> out;
  AppendTextChunk(&out, kRenderKeyword, text);
  return out;
}

bool InsertAfterHeader(std::vector<unsigned char>* png, const std::vector<unsigned char>& chunks) {
  // 8 + 12 + 13 = 33 bytes. PNG requires IHDR to come first, so the new chunks go right behind it;
  // the checks below leave png unchanged when it does not begin that way.
  const std::size_t headerEnd = kSignatureBytes + kChunkFrameBytes + kHeaderDataBytes;
  if (png->size() < headerEnd || !HasPngSignature(png->data(), png->size()) ||
      Get32(png->data() + kSignatureBytes) != kHeaderDataBytes ||
      std::memcmp(png->data() + kSignatureBytes + 4, "IHDR", 4) != 0) {
    return false;
  }
  png->insert(png->begin() + static_cast<std::ptrdiff_t>(headerEnd), chunks.begin(), chunks.end());
  return true;
}

PngFieldsResult ReadPngFields(const unsigned char* bytes, std::size_t size, PngFields* fields,
                              int capacityBytes) {
  if (!HasPngSignature(bytes, size)) return PngFieldsResult::kNotPng;
  ByteCursor file(bytes + kSignatureBytes, size - kSignatureBytes);
  FoundFields found;
  // Every chunk's checksum, one header first and the end chunk last.
  for (bool first = true;; first = false) {
    Chunk chunk{};
    if (!NextChunk(file, &chunk)) return PngFieldsResult::kDamaged;
    const bool isHeader = IsType(chunk, "IHDR");
    if (first != isHeader || (isHeader && chunk.length != kHeaderDataBytes))
      return PngFieldsResult::kDamaged;
    if (IsType(chunk, "IEND")) {
      if (chunk.length != 0 || !file.AtEnd()) return PngFieldsResult::kDamaged;
      break;
    }
    if (isHeader) {
      fields->width = Get32(chunk.data);
      fields->height = Get32(chunk.data + 4);
    }
    if (!IsTextChunk(chunk.type)) continue;
    if (HasKeyword(chunk, kViewKeyword)) {
      if (!ReadViewChunk(chunk, &found)) return PngFieldsResult::kDamaged;
      continue;
    }
    // A larger text chunk is someone else's, unless it bears our keyword.
    if (chunk.length > kMaxReadTextBytes) {
      if (HasOurKeyword(chunk)) return PngFieldsResult::kOversized;
      continue;
    }
    if (!ReadTextChunk(chunk, &found)) return PngFieldsResult::kDamaged;
  }
  if (!found.type) return PngFieldsResult::kNoFields;
  fields->typeNumber = *found.type;
  fields->text = found.parameters ? CutAsTrailer(*found.parameters, capacityBytes) : std::wstring();
  fields->view = found.view;
  fields->render = found.render;
  return PngFieldsResult::kRead;
}

const char* PngFieldsFailure(PngFieldsResult result) {
  switch (result) {
    case PngFieldsResult::kNotPng:
      return "not a PNG file";
    case PngFieldsResult::kNoFields:
      return "a PNG without the type and parameter text of this program";
    case PngFieldsResult::kDamaged:
      return "a damaged PNG file";
    case PngFieldsResult::kOversized:
      return "a PNG whose type or parameter text is larger than this program writes";
    case PngFieldsResult::kRead:
      break;
  }
  return "read";
}
