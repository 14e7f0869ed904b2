/*
 * Here _isatty accepts any character device, not only a console.
 */
#include <io.h>

#include "render/progress_line.h"

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
