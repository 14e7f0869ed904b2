/*
 * Gives a test its own folder under the system's temporary path, and reads files back as raw
 * bytes.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Clock, random number and counter keep names apart between processes and within one. If the
    // name exists all the same, create_directory returns false and the next attempt takes another.
    path_ = std::filesystem::temp_directory_path() /
            ("vortaxa-test-" + std::to_string(stamp) + "-" + std::to_string(random()) + "-" +
             std::to_string(counter.fetch_add(1)));
    std::error_code error;
    if (std::filesystem::create_directory(path_, error)) return;
  }
}

TempDir::~TempDir() {
  // The error_code form reports a failed removal without throwing, which in a destructor would end
  // the program.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::wstring TempDir::Write(const std::wstring& name, const std::string& bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.wstring();
}

std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::string bytes;
  char chunk[4096];
  // The last read fails when it falls short of a full chunk, yet gcount still tells how many bytes
  // it brought.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}
