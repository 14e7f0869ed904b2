/*
 * Checks how many processors a render may use, how wide a stream's terminal is, and how the
 * progress text shrinks to a width. The first two checks are left out on Windows, as
 * sched_getaffinity is not there. The affinity test narrows the mask in place, so it depends on a
 * scope object to restore what it found.
 */
#include "render/host.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>

#include <cstdio>
#endif

#include "render/progress_line.h"

namespace {

#ifndef _WIN32
// The affinity mask, set for this thread and put back after.
class AffinityScope {
 public:
  AffinityScope() { sched_getaffinity(0, sizeof(saved_), &saved_); }
  // Also runs when an ASSERT leaves the test early, so the tests after it still get the full mask.
  ~AffinityScope() { sched_setaffinity(0, sizeof(saved_), &saved_); }
  AffinityScope(const AffinityScope&) = delete;
  AffinityScope& operator=(const AffinityScope&) = delete;
  const cpu_set_t& saved() const { return saved_; }

 private:
  cpu_set_t saved_{};
};

TEST(render_host, processors_are_those_of_the_affinity) {
  AffinityScope scope;
  const int all = CPU_COUNT(&scope.saved());
  EXPECT_EQ(UsableProcessors(), all);
  // The first one or two allowed processors, as "taskset -c 0,1" gives.
  for (int wanted = 1; wanted <= 2 && wanted <= all; ++wanted) {
    cpu_set_t some;
    CPU_ZERO(&some);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
      // Picks from the saved mask, not the current one: after the first pass this thread has only
      // one processor left.
      if (CPU_ISSET(cpu, &scope.saved())) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
    EXPECT_EQ(UsableProcessors(), wanted);
  }
}

TEST(render_host, a_stream_that_is_no_terminal_has_no_width) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TerminalColumns(file), 0);
  std::fclose(file);
}
#endif

TEST(progress_line, the_line_fits_the_width) {
  ProgressFigures f;
  f.done = 250;
  f.total = 64320;
  f.elapsedSeconds = 10;
  f.frame = 3;
  f.frameCount = 50;
  f.framePlace = 3;
  f.framesInRun = 50;
  const std::string full = FitProgress(f, 0);
  EXPECT_EQ(full, "vortaxa-render: " + FormatProgress(f));
  // The text must stay shorter than the width: at 2 columns "0%" would fill the line, so only "0"
  // is left. A width of 0 sets no limit.
  EXPECT_EQ(FitProgress(f, full.size() + 1), full);
  const struct {
    std::size_t columns;
    const char* line;
  } cases[] = {
      {60, "frame 3/50, 0% of 64320 pixels, 0:10 elapsed, 4:00 left"},
      {50, "frame 3/50, 0%, 0:10 elapsed, 4:00 left"},
      {35, "3/50 0% 4:00 left"},
      {10, "0%"},
      {2, "0"},
      {1, ""},
  };
  for (const auto& c : cases) {
    const std::string line = FitProgress(f, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    EXPECT_LT(line.size(), c.columns);
  }
}

}  // namespace
