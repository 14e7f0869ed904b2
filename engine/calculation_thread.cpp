// The calculation thread of a Fractal: start, stop, suspend, resume, finish.
#include <system_error>

#include "engine/fractal.h"
#include "engine/thread_priority.h"

namespace {
// Lets a test see the path on which the platform refuses a new thread.
std::atomic<bool> g_refuseThreads{false};
}  // namespace

void RefuseThreadCreationForTesting(bool refuse) { g_refuseThreads.store(refuse); }

void Fractal::StartCalculation() {
  if (running.load()) return;
  JoinFinishedThread();

  PrepareCalculation();
  ClearSurface();

  running = true;
  finished = false;
  iterations.store(0);
  suspended = false;
  points.store(0);

  Clock& clock = CurrentClock();
  startTick = clock.TickCount();
  endTick = 0;
  startTime = clock.Now();
  endTime = startTime;

  hasThread = true;
  try {
    if (g_refuseThreads.load()) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    worker = std::thread([this] {
      LowerCurrentThreadPriority();
      CalculationThreadMain(this);
    });
  } catch (const std::system_error&) {
    // No thread: end at once, so that nothing waits for a thread that never ran.
    hasThread = false;
    running = false;
    endTick = clock.TickCount();
    endTime = clock.Now();
    SignalFinished();
  }
}

int Fractal::CalculationThreadMain(Fractal* fractal) {
  const int result = fractal->Calculate();
  if (fractal->running.load() && fractal->alarm.load()) {
    fractal->hostServices.Beep();
    CurrentClock().Sleep(1000);
    fractal->hostServices.Beep();
  }
  fractal->FinishCalculation();
  return result;
}

void Fractal::FinishCalculation() {
  hasThread = false;
  running = false;
  Clock& clock = CurrentClock();
  endTick = clock.TickCount();
  endTime = clock.Now();
  SignalFinished();
}

void Fractal::SignalFinished() {
  // Set under the lock, so that a waiter cannot test finished and then miss
  // the notification. The thread touches only this lock afterwards, and the
  // object outlives it because every owner joins the thread first.
  std::lock_guard<std::mutex> lock(finishMutex);
  finished.store(true, std::memory_order_release);
  finishSignal.notify_all();
}

bool Fractal::WaitUntilFinished(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(finishMutex);
  // A calculation that never started has no thread and would never finish.
  return finishSignal.wait_until(lock, deadline, [this] {
    return finished.load(std::memory_order_acquire) || !(running.load() || hasThread.load());
  });
}

void Fractal::StopCalculation() {
  if (slideshow.Running()) EndSlideshow();
  SaveParameters();
  SaveOptions();
  if (!running.load()) {
    JoinFinishedThread();
    return;
  }
  ResumeCalculation();
  running = false;
  // Joining is the wait for finished: it returns once the thread has ended.
  JoinFinishedThread();
}

void Fractal::SuspendCalculation() {
  if (suspended.load() || !hasThread.load()) return;
  std::lock_guard<std::mutex> lock(suspendMutex);
  suspended = true;
}

void Fractal::ResumeCalculation() {
  if (!suspended.load() || !hasThread.load()) return;
  {
    std::lock_guard<std::mutex> lock(suspendMutex);
    suspended = false;
  }
  resumeSignal.notify_all();
}

void Fractal::WaitWhileSuspended() {
  std::unique_lock<std::mutex> lock(suspendMutex);
  resumeSignal.wait(lock, [this] { return !suspended.load(); });
}

void Fractal::JoinFinishedThread() {
  if (worker.joinable()) worker.join();
}

void Fractal::EndCalculationThread() {
  if (running.load()) {
    ResumeCalculation();
    running = false;
  }
  JoinFinishedThread();
}

void FractalDeleter::operator()(Fractal* fractal) const {
  if (fractal == nullptr) return;
  fractal->EndCalculationThread();
  delete fractal;
}
