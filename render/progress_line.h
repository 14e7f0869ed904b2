#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Where a run stands, for the one progress line on standard error.
struct ProgressFigures {
  std::uint64_t done = 0;  // pixels (escape time) or points (orbit) of this picture
  std::uint64_t total = 0;
  const char* unit = "pixels";
  double elapsedSeconds = 0;  // since the run began
  // In a sequence: the frame's number of frameCount, and its place in the frames
  // this run renders (1 to framesInRun). frameCount 0: a single picture.
  std::uint32_t frame = 0;
  std::uint32_t frameCount = 0;
  std::uint32_t framePlace = 1;
  std::uint32_t framesInRun = 1;
};

// "frame 3/50, 42% of 64320 pixels, 0:05 elapsed, 0:07 left": the remaining
// time is the elapsed time scaled by what is left of the whole run, "?" until
// anything is done.
std::string FormatProgress(const ProgressFigures& figures);
// The line as shown, "vortaxa-render: " and FormatProgress, made shorter until
// it stays within columns - 1 characters: without the prefix, without the
// amount, "3/50 42% 0:07 left", the percentage, cut. columns 0: no limit.
std::string FitProgress(const ProgressFigures& figures, std::size_t columns);

// The line, rewritten in place with a carriage return; nothing at all when
// not shown, and nothing more once a write fails (a reader that went away).
// Finish ends it with a newline once something was written.
class ProgressLine {
 public:
  ProgressLine(std::FILE* err, bool shown) : err_(err), shown_(shown) {}
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const ProgressFigures& figures);
  void Finish();

 private:
  std::FILE* err_;
  bool shown_;
  std::size_t lastLength_ = 0;
  bool written_ = false;
};

// Whether a progress line is written and not yet ended, anywhere in the process.
bool ProgressLineOpen();

// Whether the stream is a terminal (render/terminal_posix.cpp, terminal_win.cpp).
bool IsTerminal(std::FILE* stream);
// Bytes through unchanged: no line-end translation on Windows.
void SetBinaryOutput(std::FILE* stream);
