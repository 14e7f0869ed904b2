#pragma once
#include <cstdio>

#include "render/render_options.h"

// Renders one picture file as the program would save it once its calculation
// has ended. Returns the exit status: 0 written, 1 a file could not be read or
// written, 2 bad arguments. Messages go to err. Never leaves a partial output.
int RunRender(const RenderOptions& options, std::FILE* err);
