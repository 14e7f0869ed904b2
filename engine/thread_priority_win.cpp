/*
 * Lowers the caller through its pseudo-handle, which needs no closing.
 */
#include <windows.h>

#include "engine/thread_priority.h"

void LowerCurrentThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}
