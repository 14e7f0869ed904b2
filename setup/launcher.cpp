#include "launcher.h"

bool ReadAppManagerPath(HKEY root, const char* subKey, PathBuffer& path) {
  path[0] = '\0';
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = kPathValueBytes;
  const LONG status =
      RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    path[0] = '\0';
    return false;
  }
  // A string stored without terminator, or a value of another type, need not
  // end in a zero: cut it after the bytes that were read.
  path[size <= kPathValueBytes ? size : kPathValueBytes] = '\0';
  return true;
}

const char* ChooseArgument(const char* tail) {
  return tail != nullptr && tail[0] != '\0' ? tail : kDefaultArgument;
}

std::string BuildCommandLine(const char* path, const char* argument) {
  // Quoted, so that the started program does not split a path with spaces
  // into its first arguments.
  std::string commandLine = "\"";
  commandLine += path;
  commandLine += "\" ";
  commandLine += argument;
  return commandLine;
}

bool StartAppManager(const char* path, const char* argument) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
  std::string commandLine = BuildCommandLine(path, argument);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // No handles inherited: the manager outlives us and must not hold ours.
  if (!CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void ShowAppManagerMissing() {
  MessageBoxA(nullptr,
              "Can not find ActiveSync. Please reinstall ActiveSync and than run this "
              "installation again.",
              "Installation", MB_ICONERROR);
}

void RunLauncher(const char* tail) {
  PathBuffer path;
  if (!ReadAppManagerPath(HKEY_LOCAL_MACHINE, kAppManagerKey, path)) {
    ShowAppManagerMissing();
    return;
  }
  // A failure to start is not reported.
  StartAppManager(path, ChooseArgument(tail));
}
