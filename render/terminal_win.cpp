/*
 * Queries the C runtime's descriptor and turns off its newline translation.
 */
#include <fcntl.h>
#include <io.h>

#include "render/progress_line.h"

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetBinaryOutput(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
