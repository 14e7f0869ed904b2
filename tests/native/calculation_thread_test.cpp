/*
 * Drives a fractal's calculation thread through start, stop, suspend, resume, completion and
 * destruction, and checks the state flags, ticks and counters it leaves. A run without a unitLimit
 * goes on until StopCalculation, while one with a limit ends by itself and sets finished. Tests
 * that act on a running calculation first wait until the thread has done some units, so that the
 * call meets a thread at work. Start and end ticks come from the environment's clock, which the
 * tests set by hand, so exact values can be expected.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/fractal.h"
#include "tests/support/fakes.h"

namespace {

// The order of the members matters: the fractal is built from the other two and, declared last, is
// destroyed first, while the surface and host its thread may be using still exist.
struct Fixture {
  TestEnvironment env;
  MemorySurface surface{32, 16};
  TestFractal fractal{surface, env.host};
};

// The thread keeps counting, so on success at least this many units are done, possibly more.
bool WaitForUnits(TestFractal& fractal, long units) {
  return WaitUntil([&] { return fractal.unitsDone.load() >= units; });
}

}  // namespace

TEST(calculation_thread, start_sets_the_running_state) {
  Fixture f;
  f.env.clock.SetTicks(5000);
  f.fractal.StartCalculation();
  EXPECT_TRUE(f.fractal.running);
  EXPECT_FALSE(f.fractal.finished);
  EXPECT_TRUE(f.fractal.HasThread());
  EXPECT_EQ(f.fractal.startTick, 5000u);
  EXPECT_EQ(f.fractal.endTick, 0u);
  EXPECT_EQ(f.fractal.endTime, f.fractal.startTime);
  EXPECT_EQ(f.fractal.prepareCalls, 1);
  EXPECT_EQ(f.fractal.clearCalls, 1);
  ASSERT_TRUE(WaitForUnits(f.fractal, 10));
  EXPECT_EQ(f.fractal.endTick, 0u);  // still running
  f.fractal.StopCalculation();
}

TEST(calculation_thread, start_while_running_changes_nothing) {
  Fixture f;
  f.fractal.StartCalculation();
  ASSERT_TRUE(WaitForUnits(f.fractal, 100));
  // A second start that took effect would record a tick 50 higher, because the clock is advanced
  // before it.
  const std::uint32_t startTick = f.fractal.startTick;
  f.env.clock.Advance(50);
  f.fractal.StartCalculation();
  const std::uint32_t pointsAfter = f.fractal.points.load();
  EXPECT_GE(pointsAfter, 100u);  // not reset
  EXPECT_EQ(f.fractal.startTick, startTick);
  EXPECT_EQ(f.fractal.prepareCalls, 1);
  EXPECT_EQ(f.fractal.clearCalls, 1);
  f.fractal.StopCalculation();
  // Read after the stop, when no thread is left that could still raise it.
  EXPECT_EQ(f.fractal.calculateCalls, 1);  // no second thread
}

TEST(calculation_thread, stop_ends_the_thread_and_keeps_the_counters) {
  Fixture f;
  f.fractal.StartCalculation();
  ASSERT_TRUE(WaitForUnits(f.fractal, 50));
  // Moved while the thread runs, so an end tick of 9000 can only have been taken at the stop.
  f.env.clock.SetTicks(9000);
  f.fractal.StopCalculation();
  EXPECT_FALSE(f.fractal.running);
  EXPECT_TRUE(f.fractal.finished);
  EXPECT_FALSE(f.fractal.HasThread());
  EXPECT_EQ(f.fractal.endTick, 9000u);
  // The counters are compared only once the thread has ended; before that they could change
  // between two reads. A unit adds one point and three iterations, so 50 units give 50 points and
  // 150 iterations.
  const auto units = static_cast<std::uint32_t>(f.fractal.unitsDone.load());
  EXPECT_EQ(f.fractal.points.load(), units);
  EXPECT_EQ(f.fractal.iterations.load(), 3 * units);
  f.fractal.StopCalculation();  // a second stop keeps them too
  EXPECT_EQ(f.fractal.points.load(), units);
  // Both stops save, the second one although no thread is left to end.
  EXPECT_EQ(f.fractal.saveCalls, 2);
}

TEST(calculation_thread, stop_of_a_suspended_calculation_resumes_then_ends_it) {
  Fixture f;
  f.fractal.StartCalculation();
  ASSERT_TRUE(WaitForUnits(f.fractal, 10));
  f.fractal.SuspendCalculation();
  EXPECT_TRUE(f.fractal.suspended);
  // If suspensions were counted, a single resume would leave the thread asleep and the stop below
  // would hang.
  f.fractal.SuspendCalculation();  // twice: still one suspension
  EXPECT_TRUE(f.fractal.suspended);
  f.fractal.StopCalculation();
  EXPECT_FALSE(f.fractal.suspended);
  EXPECT_TRUE(f.fractal.finished);
  EXPECT_FALSE(f.fractal.HasThread());
}

TEST(calculation_thread, suspend_pauses_and_resume_continues) {
  Fixture f;
  f.fractal.StartCalculation();
  ASSERT_TRUE(WaitForUnits(f.fractal, 10));
  f.fractal.SuspendCalculation();
  // The thread stops at its next stop test; after that no unit is done.
  long settled = -1;
  // SuspendCalculation can return before the thread has paused, so the count is taken as settled
  // once two reads 20 ms apart agree.
  ASSERT_TRUE(WaitUntil([&] {
    const long before = f.fractal.unitsDone.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (f.fractal.unitsDone.load() != before) return false;
    settled = before;
    return true;
  }));
  f.fractal.ResumeCalculation();
  EXPECT_FALSE(f.fractal.suspended);
  // With 14 units settled this waits for 24, which only a thread that runs again can reach.
  ASSERT_TRUE(WaitForUnits(f.fractal, settled + 10));
  f.fractal.StopCalculation();
}

TEST(calculation_thread, resume_without_suspend_and_suspend_without_thread_do_nothing) {
  Fixture f;
  f.fractal.SuspendCalculation();
  EXPECT_FALSE(f.fractal.suspended);
  f.fractal.ResumeCalculation();
  EXPECT_FALSE(f.fractal.suspended);
}

TEST(calculation_thread, alarm_sounds_only_after_a_completed_calculation) {
  {
    Fixture f;
    f.fractal.alarm = true;
    f.fractal.unitLimit = 20;
    f.env.clock.SetTicks(100);
    f.fractal.StartCalculation();
    // Both beeps are expected as soon as finished is seen, so the flag must be set after the
    // alarm, not before it.
    ASSERT_TRUE(WaitUntil([&] { return f.fractal.finished.load(); }));
    const auto beeps = f.env.host.BeepTicks();
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(beeps[1] - beeps[0], 1000u);
    // The end tick includes the alarm: a run started at tick 100 ends at 1100 or later.
    EXPECT_GE(f.fractal.endTick - f.fractal.startTick, 1000u);
    EXPECT_FALSE(f.fractal.running);
    EXPECT_FALSE(f.fractal.HasThread());
  }
  {
    Fixture f;  // completed without the alarm
    f.fractal.unitLimit = 20;
    f.fractal.StartCalculation();
    ASSERT_TRUE(WaitUntil([&] { return f.fractal.finished.load(); }));
    EXPECT_TRUE(f.env.host.BeepTicks().empty());
    // Nothing moves the clock in a run without the alarm, so start and end fall on the same tick.
    EXPECT_EQ(f.fractal.endTick - f.fractal.startTick, 0u);
  }
  {
    Fixture f;  // stopped with the alarm on
    f.fractal.alarm = true;
    f.fractal.StartCalculation();
    ASSERT_TRUE(WaitForUnits(f.fractal, 5));
    f.fractal.StopCalculation();
    EXPECT_TRUE(f.env.host.BeepTicks().empty());
  }
}

TEST(calculation_thread, restart_after_completion_runs_again) {
  Fixture f;
  f.fractal.unitLimit = 5;
  f.fractal.StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return f.fractal.finished.load(); }));
  EXPECT_EQ(f.fractal.points.load(), 5u);
  // No stop comes in between: a completed run must leave the fractal ready to start. This start
  // must also clear finished before it returns, or the next wait would pass on the first run's
  // flag.
  f.fractal.StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return f.fractal.finished.load(); }));
  EXPECT_EQ(f.fractal.calculateCalls, 2);
  EXPECT_EQ(f.fractal.points.load(), 5u);  // reset by the start
}

TEST(calculation_thread, destroying_a_running_fractal_ends_its_thread) {
  TestEnvironment env;
  MemorySurface surface(32, 16);
  // Held by pointer, not in a Fixture, so that it can be destroyed in mid-run while the
  // environment and surface live on.
  auto fractal = std::make_unique<TestFractal>(surface, env.host);
  fractal->StartCalculation();
  ASSERT_TRUE(WaitForUnits(*fractal, 5));
  fractal.reset();  // must neither hang nor touch freed memory (checked under the sanitizers)
  SUCCEED();
}

TEST(calculation_thread, a_thread_that_cannot_be_created_leaves_the_ended_state) {
  Fixture f;
  f.env.clock.SetTicks(700);
  RefuseThreadCreationForTesting(true);
  f.fractal.StartCalculation();
  // Thread creation is allowed again before the checks, so that the later start gets its thread.
  RefuseThreadCreationForTesting(false);
  EXPECT_FALSE(f.fractal.running);
  EXPECT_TRUE(f.fractal.finished);
  EXPECT_FALSE(f.fractal.HasThread());
  EXPECT_EQ(f.fractal.endTick, 700u);
  EXPECT_EQ(f.fractal.calculateCalls, 0);
  f.fractal.StopCalculation();  // must not wait for a thread that never ran
  f.fractal.unitLimit = 3;
  f.fractal.StartCalculation();  // and the next start works
  ASSERT_TRUE(WaitUntil([&] { return f.fractal.finished.load(); }));
  EXPECT_EQ(f.fractal.points.load(), 3u);
}

TEST(calculation_thread, wait_until_finished_wakes_at_the_end_or_the_deadline) {
  using std::chrono::steady_clock;
  Fixture f;
  // Nothing started: there is nothing to wait for.
  EXPECT_TRUE(f.fractal.WaitUntilFinished(steady_clock::now()));

  f.fractal.StartCalculation();  // runs until stopped
  // The deadline is in real time, not on the test clock. A wait that times out returns false and
  // leaves the calculation running.
  EXPECT_FALSE(f.fractal.WaitUntilFinished(steady_clock::now() + std::chrono::milliseconds(20)));
  EXPECT_TRUE(f.fractal.running);
  f.fractal.StopCalculation();

  // The end of the calculation wakes the wait; without the signal it would
  // sleep out the hour and the test's time limit would fail it.
  f.fractal.unitLimit = 1000;
  f.fractal.StartCalculation();
  EXPECT_TRUE(f.fractal.WaitUntilFinished(steady_clock::now() + std::chrono::hours(1)));
  EXPECT_TRUE(f.fractal.finished.load());
  EXPECT_EQ(f.fractal.points.load(), 1000u);
  f.fractal.StopCalculation();
}
