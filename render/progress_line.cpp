#include "render/progress_line.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<bool> lineOpen{false};

std::string Duration(double seconds) {
  if (!(seconds >= 0) || seconds > 360000000.0) return "?";
  const auto whole = static_cast<unsigned long long>(std::llround(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof(text), "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof(text), "%llu:%02llu", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string FormatProgress(const ProgressFigures& f) {
  const std::uint64_t done = f.done < f.total ? f.done : f.total;
  const double part = f.total > 0 ? static_cast<double>(done) / static_cast<double>(f.total) : 0.0;
  const unsigned percent = static_cast<unsigned>(std::floor(part * 100.0));
  const std::uint32_t frames = f.framesInRun > 0 ? f.framesInRun : 1;
  const double runPart =
      (static_cast<double>(f.framePlace > 0 ? f.framePlace - 1 : 0) + part) / frames;

  std::string line;
  if (f.frameCount > 0) {
    line += "frame " + std::to_string(f.frame) + "/" + std::to_string(f.frameCount) + ", ";
  }
  line += std::to_string(percent) + "% of " + std::to_string(f.total) + " " + f.unit + ", " +
          Duration(f.elapsedSeconds) + " elapsed, ";
  line += runPart > 0 ? Duration(f.elapsedSeconds * (1.0 - runPart) / runPart) : std::string("?");
  line += " left";
  return line;
}

void ProgressLine::Show(const ProgressFigures& figures) {
  if (!shown_) return;
  const std::string text = "vortaxa-render: " + FormatProgress(figures);
  // Blanks over the rest of a longer previous line.
  const std::size_t pad = lastLength_ > text.size() ? lastLength_ - text.size() : 0;
  if (std::fprintf(err_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "") < 0 ||
      std::fflush(err_) != 0) {
    shown_ = false;
    written_ = false;
    lineOpen = false;
    return;
  }
  lastLength_ = text.size();
  written_ = true;
  lineOpen = true;
}

void ProgressLine::Finish() {
  if (written_) std::fprintf(err_, "\n");
  written_ = false;
  lastLength_ = 0;
  lineOpen = false;
}

bool ProgressLineOpen() { return lineOpen; }
