#pragma once
#include <cstdio>
#include <string>
#include <vector>

// What the renderer asks of the system (render/host_posix.cpp, host_win.cpp).

// The folder that holds the running program, without a trailing separator;
// empty when the system does not say.
std::wstring ExecutableFolder();

// The names of the files in a folder; none when it cannot be read.
std::vector<std::wstring> FileNamesIn(const std::wstring& folder);

// The processors this process may run on (its affinity), at least 1.
int UsableProcessors();

// The width in columns of the terminal that stream writes to; 0 when it is
// none or the width is not known.
int TerminalColumns(std::FILE* stream);
