#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "engine/file_io.h"
#include "render/interruption.h"

namespace {

constexpr int kSignalExitBase = 128;

struct Stopping {
  int number;
  const char* name;
};
constexpr Stopping kStopping[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

const char* NameOf(int number) {
  for (const Stopping& s : kStopping) {
    if (s.number == number) return s.name;
  }
  return "a signal";
}

// The signals are taken by sigwait on a thread of their own, not by a
// handler, so that ending the saves may lock and allocate.
[[noreturn]] void WaitForSignals(sigset_t set) {
  for (;;) {
    int number = 0;
    if (sigwait(&set, &number) != 0) continue;
    AbandonSaves();
    const std::string line = InterruptionLine(NameOf(number));
    // Not through stdio: the main thread may hold the stream's lock.
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
      // Nothing more can be said.
    }
    ::_exit(kSignalExitBase + number);
  }
}

}  // namespace

void StopOnInterruption() {
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  for (const Stopping& s : kStopping) sigaddset(&set, s.number);
  // Blocked here, so in every thread started later; delivered only to sigwait.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForSignals, set).detach();
}
