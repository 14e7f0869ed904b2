#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What a PNG of the renderer keeps of its run besides the type and the
// parameter text (the "Vortaxa render" chunk), so that --from can continue
// with it: lines of NAME=VALUE, "palette=ember\nseed=7".
struct RenderRecord {
  std::optional<std::wstring> palette;  // the --palette value as given
  std::optional<std::uint32_t> seed;    // of the random colours, orbit types only
  std::optional<int> supersample;       // above 1
  bool smooth = false;
};

std::wstring FormatRenderRecord(const RenderRecord& record);
// Lines it does not know, or whose value is not of its kind, are skipped, so
// that a later version's record still gives what this one knows.
RenderRecord ParseRenderRecord(const std::wstring& text);
