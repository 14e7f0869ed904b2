#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/thread_priority.h"

void LowerCurrentThreadPriority() {
  // On Linux a nice value is per thread when addressed by thread id.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  const int current = ::getpriority(PRIO_PROCESS, tid);
  (void)::setpriority(PRIO_PROCESS, tid, current + 1);
}
