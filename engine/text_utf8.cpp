/*
 * Converts between wide strings and UTF-8 in two ways. ToUtf8 and FromUtf8 put U+FFFD in place of
 * what they reject, so the input may not come back. FromNativeBytes instead keeps each byte
 * outside a strict sequence as one unit from 0xDC80 to 0xDCFF; ToNativeBytes restores those bytes
 * and sends the runs between them through ToUtf8. Surrogate pairs are split and joined only where
 * wchar_t has 16 bits.
 */
#include "engine/file_io.h"

#include <cstdint>

namespace {
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendWide(std::wstring& out, std::uint32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp >= 0x10000) {
      // Each half carries ten bits: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(cp));
}
}  // namespace

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = static_cast<std::uint32_t>(text[i]);
    if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
      const std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // A 32-bit wchar_t can hold values past the last code point.
    if (cp > 0x10FFFF) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // Stays -1 for bytes that cannot lead a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
    int extra = -1;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
      extra = 0;
      cp = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      cp = lead & 0x07u;
    }
    // extra is tested first because -1 would wrap in the cast. A sequence cut off by the end of
    // the text fails here, before a byte past it is read.
    bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    // Only one byte is skipped, so decoding resumes at the next one: a text ending in E2 82 gives
    // two U+FFFD.
    if (!valid || cp > 0x10FFFF) {
      AppendWide(out, 0xFFFD);
      ++i;
      continue;
    }
    AppendWide(out, cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

constexpr std::uint32_t kEscapeBase = 0xDC00;  // + a byte 0x80-0xFF

// The length of the strict UTF-8 sequence at i (no overlong form, surrogate or
// value past 0x10FFFF), or 0; *cp its value.
std::size_t StrictSequence(const std::string& text, std::size_t i, std::uint32_t* cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte alone decides these cases: E0 80 would be overlong, ED A0 a surrogate, F0 80
    // overlong and F4 90 past 0x10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  // The shift leaves the lead's payload bits: 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
  std::uint32_t value = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3Fu);
  }
  *cp = value;
  return length;
}

}  // namespace

std::wstring FromNativeBytes(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = StrictSequence(bytes, i, &cp);
    if (length == 0) {
      // Byte FF becomes 0xDCFF. Strict decoding keeps this reversible: if ED B2 80 were decoded to
      // 0xDC80, ToNativeBytes would write the single byte 80.
      out.push_back(static_cast<wchar_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
      ++i;
      continue;
    }
    AppendWide(out, cp);
    i += length;
  }
  return out;
}

std::string ToNativeBytes(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // The extra pass at i == size writes the run after the last escape. When the text ends in an
  // escape, from equals size there and substr returns an empty string.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const auto unit = i < text.size() ? static_cast<std::uint32_t>(text[i]) : 0u;
    // In UTF-16 a low surrogate after a high one is half of a pair, no escape.
    const bool paired =
        sizeof(wchar_t) == 2 && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00;
    const bool escaped = unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF && !paired;
    if (!escaped && i < text.size()) continue;
    out += ToUtf8(text.substr(from, i - from));
    if (escaped) out.push_back(static_cast<char>(unit - kEscapeBase));
    from = i + 1;
  }
  return out;
}
