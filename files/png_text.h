#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The PNG form of a picture file's trailer: two text chunks right after IHDR,
// keyword "Vortaxa type" with the type number in decimal and "Vortaxa
// parameters" with the parameter text. Each is tEXt (Latin-1, which common
// tools show) or, for a text beyond Latin-1, iTXt (uncompressed UTF-8). The
// second is missing when the parameter text was not readable, as the text of
// a bitmap trailer is. The pixels come from an encoder of the platform.

// Whether the bytes begin with the 8-byte PNG signature.
bool HasPngSignature(const unsigned char* bytes, std::size_t size);

// The chunks for a type number and its parameter text, and a third one,
// keyword "Vortaxa view", when view is not empty: a deep view's whole text,
// which the parameter text's six decimals cannot hold.
std::vector<unsigned char> PictureTextChunks(int typeNumber,
                                             const std::optional<std::wstring>& text,
                                             const std::string& view = {});

// A third text chunk, keyword "Vortaxa render": what the command-line
// renderer keeps of a run beyond the type and the parameters.
std::vector<unsigned char> RenderTextChunk(const std::wstring& text);

// Inserts chunks after the IHDR chunk of an encoded PNG. False, with png
// unchanged, when png does not begin with a signature and an IHDR chunk.
bool InsertAfterHeader(std::vector<unsigned char>* png, const std::vector<unsigned char>& chunks);

// The eight bytes every PNG file begins with.
constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};

enum class PngFieldsResult {
  kRead,      // the type chunk was found (and the parameters when present)
  kNotPng,    // the file does not begin with a PNG signature
  kNoFields,  // a PNG without our type chunk
  // A chunk that cannot be walked or has a bad checksum, no header chunk first,
  // no end chunk last, or a text of ours that cannot be read.
  kDamaged,
  kOversized,  // a text chunk of ours larger than we ever write
};

struct PngFields {
  int typeNumber = 0;
  std::wstring text;        // empty when the parameters chunk is missing
  std::string view;         // empty when the view chunk is missing
  std::uint32_t width = 0;  // the header's picture size
  std::uint32_t height = 0;
  std::optional<std::wstring> render;  // the renderer's own chunk, when present
};

// Walks the chunks of a file read into memory, checking every chunk's
// checksum and their order, looking only into text chunks of bounded size. The text is cut as a
// bitmap trailer's would be, at capacityBytes of UTF-16.
PngFieldsResult ReadPngFields(const unsigned char* bytes, std::size_t size, PngFields* fields,
                              int capacityBytes);

// A short reason for the messages of the results other than kRead.
const char* PngFieldsFailure(PngFieldsResult result);
