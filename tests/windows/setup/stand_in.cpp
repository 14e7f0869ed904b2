// Stands in for the application manager: appends one line describing how it
// was started to the file named by VORTAXA_STANDIN_RECORD, fields split by
// tabs: module path, raw command line, current directory, whether the handle
// in VORTAXA_STANDIN_HANDLE refers to the file VORTAXA_STANDIN_MARKER, and
// the arguments as the C runtime split them.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string Environment(const char* name) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION infoA, infoB;
  return GetFileInformationByHandle(a, &infoA) && GetFileInformationByHandle(b, &infoB) &&
         infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

const char* MarkerState() {
  const std::string handleText = Environment("VORTAXA_STANDIN_HANDLE");
  const std::string marker = Environment("VORTAXA_STANDIN_MARKER");
  if (handleText.empty() || marker.empty()) return "unchecked";
  HANDLE candidate = reinterpret_cast<HANDLE>(std::strtoull(handleText.c_str(), nullptr, 10));
  HANDLE own = CreateFileA(marker.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (own == INVALID_HANDLE_VALUE) return "no-marker";
  const bool inherited = SameFile(candidate, own);
  CloseHandle(own);
  return inherited ? "inherited" : "not-inherited";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string recordPath = Environment("VORTAXA_STANDIN_RECORD");
  if (recordPath.empty()) return 2;
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, directory);

  std::string line = module;
  line += '\t';
  line += GetCommandLineA();
  line += '\t';
  line += directory;
  line += '\t';
  line += MarkerState();
  for (int i = 1; i < __argc; ++i) {
    line += '\t';
    line += __argv[i];
  }
  line += '\n';

  // One append per start, so that two starts never interleave.
  HANDLE record =
      CreateFileA(recordPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (record == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(record, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(record);
  return ok && written == line.size() ? 0 : 4;
}
