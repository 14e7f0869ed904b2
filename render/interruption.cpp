/*
 * Keeps the text of what the run is doing under one mutex, so that the thread reporting an
 * interruption can read it while another replaces it.
 */
#include "render/interruption.h"

#include <mutex>

#include "render/progress_line.h"

namespace {

struct Work {
  std::mutex mutex;
  std::string what = "starting";
};

Work& CurrentWork() {
  // Built once, on first use, even when threads race to it.
  static Work work;
  return work;
}

}  // namespace

void SetInterruptedWork(const std::string& what) {
  Work& work = CurrentWork();
  const std::lock_guard<std::mutex> lock(work.mutex);
  work.what = what;
}

std::string InterruptionLine(const char* signalName) {
  Work& work = CurrentWork();
  const std::lock_guard<std::mutex> lock(work.mutex);
  return std::string(ProgressLineOpen() ? "\n" : "") + "vortaxa-render: interrupted by " +
         signalName + " while " + work.what + "\n";
}
