#pragma once
#include <string>

// Ends the renderer on SIGINT, SIGTERM and SIGHUP (on Windows the console's
// Ctrl-C, Ctrl-Break and close events): the saves under way are abandoned, so
// that no temporary is left and every target stays as it was, one line on
// standard error names what was interrupted, and the process exits with 128
// plus the signal's number. SIGPIPE is ignored, so that a reader of standard
// error that goes away ends only the progress line. Call it first in main,
// before any thread starts (render/interruption_posix.cpp, interruption_win.cpp).
void StopOnInterruption();

// What the run is doing, for that line: "rendering 'out.png'".
void SetInterruptedWork(const std::string& what);

// The line for an interruption by the signal named: "vortaxa-render:
// interrupted by SIGINT while rendering 'out.png'" and a newline, after a
// newline that ends an open progress line.
std::string InterruptionLine(const char* signalName);
