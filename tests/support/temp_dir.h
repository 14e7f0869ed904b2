#pragma once
#include <filesystem>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The wide path of a name inside the folder, with the platform's separator.
  std::wstring File(const std::wstring& name) const { return (path_ / name).wstring(); }
  // Writes bytes to a file inside the folder; returns its wide path.
  std::wstring Write(const std::wstring& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::wstring& path);
