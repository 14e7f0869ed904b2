#pragma once
#include <cstdio>

#include "render/render_options.h"

// The exit statuses of vortaxa-render.
enum RenderStatus : int {
  kRenderDone = 0,       // written, or the usage or version shown
  kRenderFileError = 1,  // a file could not be read or written
  kRenderBadArguments = 2,
};

// Renders one picture file as the program would save it once its calculation
// has ended (BMP, or PNG for a name ending in .png), or the frames of a zoom
// sequence. Returns the exit status (RenderStatus). Messages and the progress line go to err. Never
// leaves a partial file: a sequence that fails keeps the frames written before.
int RunRender(const RenderOptions& options, std::FILE* err);
