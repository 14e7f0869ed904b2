/*
 * Asks isatty about the stream's descriptor; binary mode needs no switch here.
 */
#include <unistd.h>

#include "render/progress_line.h"

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void SetBinaryOutput(std::FILE*) {}
