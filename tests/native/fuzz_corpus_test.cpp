// Replays the fuzzers' saved inputs, so that every build checks them without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_checks.h"
#include "tests/support/temp_dir.h"

namespace {

using Check = bool (*)(const std::uint8_t*, std::size_t);

// Lists the regular files directly in the harness's folder. When the folder cannot be opened, the
// error code keeps the iterator from throwing and the list comes back empty.
std::vector<std::filesystem::path> CorpusFiles(const char* harness) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(VORTAXA_FUZZ_CORPUS_DIR) / harness;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // The order of a directory listing is unspecified; sorting makes the replay order the same on
  // each run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(fuzz_corpus, every_saved_input_passes_its_check) {
  const struct {
    const char* harness;
    Check check;
  } harnesses[] = {
      {"bitmap_decoder", fuzz_checks::BitmapDecoder},
      {"file_trailer", fuzz_checks::FileTrailer},
      {"palette_text", fuzz_checks::PaletteText},
      {"complex_parameter_text", fuzz_checks::ComplexParameterText},
      {"orbit_parameter_text", fuzz_checks::OrbitParameterText},
      {"number_text", fuzz_checks::NumberText},
      {"slideshow_listing", fuzz_checks::SlideshowListing},
      {"png_chunks", fuzz_checks::PngChunks},
      {"zoom_sequence", fuzz_checks::ZoomSequence},
  };
  // EXPECT is used throughout, so a failing input is reported by name and the remaining files and
  // harnesses are still replayed.
  for (const auto& h : harnesses) {
    const std::vector<std::filesystem::path> files = CorpusFiles(h.harness);
    // A missing folder must not pass as an empty corpus.
    EXPECT_GE(files.size(), 3u) << h.harness << " in " << VORTAXA_FUZZ_CORPUS_DIR;
    for (const auto& file : files) {
      // Holds the bytes for as long as the check reads them. An empty file is passed on as a size
      // of zero.
      const std::string bytes = ReadFileBytes(file.wstring());
      EXPECT_TRUE(h.check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
          << file.string();
    }
  }
}

}  // namespace
