#pragma once
#include <windows.h>

// The options dialog (template 108): completion alarm, animated zoom and the
// slideshow delay (typed in seconds) of the current fractal. IDOK applies
// them, IDCANCEL changes nothing.
INT_PTR RunOptionsDialog(HWND owner);
