/*
 * Writes the set fields of a run's record as lines of text and reads such lines back. Both
 * directions share the same prefixes, so they must change together. A record with nothing set
 * gives an empty text, for which the renderer adds no chunk to the PNG. Reading starts from an
 * empty record and takes the lines in any order.
 */
#include "render/render_record.h"

#include <limits>

#include "render/render_options.h"

namespace {

constexpr std::wstring_view kPalette = L"palette=";
constexpr std::wstring_view kSeed = L"seed=";
constexpr std::wstring_view kSupersample = L"supersample=";
constexpr std::wstring_view kSmooth = L"smooth=1";

// Digits only, no sign or space. Ten digits hold the largest 32-bit value and cannot overflow the
// 64-bit sum: 4294967295 passes, 4294967296 is refused after the loop.
std::optional<std::uint32_t> ParseCount(std::wstring_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::wstring FormatRenderRecord(const RenderRecord& record) {
  std::wstring text;
  if (record.palette) text += std::wstring(kPalette) + *record.palette + L"\n";
  if (record.seed) text += std::wstring(kSeed) + std::to_wstring(*record.seed) + L"\n";
  if (record.supersample) {
    text += std::wstring(kSupersample) + std::to_wstring(*record.supersample) + L"\n";
  }
  if (record.smooth) text += std::wstring(kSmooth) + L"\n";
  return text;
}

RenderRecord ParseRenderRecord(const std::wstring& text) {
  RenderRecord record;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a final newline, find gives npos, which min cuts to the text's end; start then
    // passes the end and the loop stops.
    const std::size_t end = std::min(text.find(L'\n', start), text.size());
    const std::wstring_view line = std::wstring_view(text).substr(start, end - start);
    if (line.substr(0, kPalette.size()) == kPalette && line.size() > kPalette.size()) {
      record.palette = std::wstring(line.substr(kPalette.size()));
    } else if (line.substr(0, kSeed.size()) == kSeed) {
      // An unreadable seed leaves an earlier line's value in place; of several good ones the last
      // wins.
      if (const auto seed = ParseCount(line.substr(kSeed.size()))) record.seed = seed;
    } else if (line.substr(0, kSupersample.size()) == kSupersample) {
      const auto factor = ParseCount(line.substr(kSupersample.size()));
      // Checked before the cast to int: 16 is kept, 1 and 17 are skipped.
      if (factor && *factor >= 2 && *factor <= static_cast<std::uint32_t>(kMaxSupersample)) {
        record.supersample = static_cast<int>(*factor);
      }
    } else if (line == kSmooth) {
      record.smooth = true;
    }
    start = end + 1;
  }
  return record;
}
