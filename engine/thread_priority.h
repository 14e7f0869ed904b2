#pragma once

// Lowers the calling thread's priority one step below normal, so that the
// user interface is served first.
void LowerCurrentThreadPriority();
