/*
 * Turns the figures of a run into one line of text, picks the fullest form that fits the terminal,
 * and rewrites it in place on a stream. The pieces are computed once and the different forms are
 * put together from them. A ProgressLine keeps the length of its last text to blank out leftovers,
 * and one atomic flag for the process tells whether a line still waits for its newline.
 */
#include "render/progress_line.h"

#include <atomic>
#include <cmath>
#include <iterator>
#include <string_view>

#include "render/host.h"

namespace {

std::atomic<bool> lineOpen{false};

std::string Duration(double seconds) {
  // Negated so that NaN gives "?" too; the upper bound keeps the rounded value well in range. 3725
  // seconds come out as 1:02:05.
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

namespace {

constexpr std::string_view kPrefix = "vortaxa-render: ";

// The pieces of the line, each form of it made from them.
struct ProgressWords {
  std::string frame;  // "3/50", empty for a single picture
  std::string percent;
  std::string amount;  // "of 64320 pixels"
  std::string elapsed;
  std::string left;
};

ProgressWords WordsOf(const ProgressFigures& f) {
  // A count beyond the total is held to it, so the percentage stops at 100.
  const std::uint64_t done = f.done < f.total ? f.done : f.total;
  const double part = f.total > 0 ? static_cast<double>(done) / static_cast<double>(f.total) : 0.0;
  const unsigned percent = static_cast<unsigned>(std::floor(part * 100.0));
  const std::uint32_t frames = f.framesInRun > 0 ? f.framesInRun : 1;
  // Whole frames before this one plus the part done of it: place 3 of 4, half done, is (2 + 0.5) /
  // 4 = 0.625.
  const double runPart =
      (static_cast<double>(f.framePlace > 0 ? f.framePlace - 1 : 0) + part) / frames;
  ProgressWords w;
  if (f.frameCount > 0) w.frame = std::to_string(f.frame) + "/" + std::to_string(f.frameCount);
  w.percent = std::to_string(percent) + "%";
  w.amount = "of " + std::to_string(f.total) + " " + f.unit;
  w.elapsed = Duration(f.elapsedSeconds);
  // With 50 s elapsed and 0.625 of the run done, 50 * 0.375 / 0.625 leaves 30 s. The test keeps
  // zero out of the divisor.
  w.left = runPart > 0 ? Duration(f.elapsedSeconds * (1.0 - runPart) / runPart) : std::string("?");
  return w;
}

std::string LongForm(const ProgressWords& w, bool amount) {
  std::string line = w.frame.empty() ? std::string() : "frame " + w.frame + ", ";
  line += w.percent + (amount ? " " + w.amount : std::string()) + ", " + w.elapsed + " elapsed, " +
          w.left + " left";
  return line;
}

}  // namespace

std::string FormatProgress(const ProgressFigures& f) { return LongForm(WordsOf(f), true); }

std::string FitProgress(const ProgressFigures& f, std::size_t columns) {
  const ProgressWords w = WordsOf(f);
  std::string full = std::string(kPrefix) + LongForm(w, true);
  if (columns == 0) return full;
  const std::string forms[] = {
      full,
      LongForm(w, true),
      LongForm(w, false),
      (w.frame.empty() ? std::string() : w.frame + " ") + w.percent + " " + w.left + " left",
      w.percent,
  };
  // Short of the last column: a line that fills it wraps on some terminals.
  for (const std::string& form : forms) {
    if (form.size() < columns) return form;
  }
  // Even the percentage is too wide: "42%" in 3 columns becomes "42". columns is at least 1 here,
  // so the subtraction cannot wrap.
  return forms[std::size(forms) - 1].substr(0, columns - 1);
}

void ProgressLine::Show(const ProgressFigures& figures) {
  if (!shown_) return;
  // Asked each time: the terminal may have been resized.
  const int columns = TerminalColumns(err_);
  const std::string text =
      FitProgress(figures, columns > 0 ? static_cast<std::size_t>(columns) : 0);
  // Blanks over the rest of a longer previous line, never past the line's end.
  std::size_t cover = lastLength_;
  if (columns > 0 && cover >= static_cast<std::size_t>(columns)) cover = columns - 1;
  const std::size_t pad = cover > text.size() ? cover - text.size() : 0;
  if (std::fprintf(err_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "") < 0 ||
      std::fflush(err_) != 0) {
    // Later calls now return at once, and with written_ false Finish sends no newline to the
    // failed stream.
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
  // The destructor calls this again after an explicit call; the cleared written_ keeps that from
  // adding a second newline.
  if (written_) std::fprintf(err_, "\n");
  written_ = false;
  lastLength_ = 0;
  lineOpen = false;
}

bool ProgressLineOpen() { return lineOpen; }
