/*
 * Answers the renderer's questions about its host through Linux calls and std::filesystem, with a
 * fallback value where a call fails.
 */
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/file_io.h"
#include "render/host.h"

std::wstring ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return FromNativeBytes(program.parent_path().string());
}

std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ToNativeBytes(folder), error)) {
    names.push_back(FromNativeBytes(entry.path().filename().string()));
  }
  return names;
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Fails when the system's processor mask is larger than cpu_set_t; the core count then stands
  // in, and 1 where that is 0.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  // Fails when the stream is not a terminal; a terminal that has no size set reports 0 columns,
  // which already means unknown.
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
