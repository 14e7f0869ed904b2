#pragma once
#include <windows.h>

#include <string>

// Starts the ActiveSync application manager on an installation description.
// 8-bit text throughout: the ...A calls are named explicitly because the
// project builds with UNICODE defined.

inline constexpr const char* kAppManagerKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAPPMGR.EXE";
inline constexpr const char* kDefaultArgument = ".\\install.ini";

// The registry value is read into this many bytes; the buffer has one more
// so that a value that fills them all still ends in a terminator.
inline constexpr DWORD kPathValueBytes = 260;
using PathBuffer = char[kPathValueBytes + 1];

// Reads the default value of root\subKey, whatever its type. False when the
// key or value is missing or the value is longer than kPathValueBytes.
bool ReadAppManagerPath(HKEY root, const char* subKey, PathBuffer& path);

// The command-line tail when it holds anything, else kDefaultArgument.
const char* ChooseArgument(const char* tail);

// The quoted path, one space, the argument as it is.
std::string BuildCommandLine(const char* path, const char* argument);

// Starts path with argument unless the file is missing; does not wait.
// False when nothing was started.
bool StartAppManager(const char* path, const char* argument);

// The one message of the launcher; returns when the user closes it.
void ShowAppManagerMissing();

// The whole launcher for one command-line tail.
void RunLauncher(const char* tail);
