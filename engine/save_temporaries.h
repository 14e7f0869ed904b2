#pragma once
#include <algorithm>
#include <mutex>
#include <vector>

// The temporaries of the saves under way, for AbandonSaves: the platform's
// file calls make and record each one (and rename or remove and forget it) in
// one step under the lock, so that an interruption finds every one that exists.
template <typename Path>
struct SaveTemporaries {
  std::mutex mutex;
  std::vector<Path> paths;
  bool abandoned = false;

  static SaveTemporaries& Get() {
    static SaveTemporaries temporaries;
    return temporaries;
  }
  void Forget(const Path& path) {
    const auto found = std::find(paths.begin(), paths.end(), path);
    if (found != paths.end()) paths.erase(found);
  }
};
