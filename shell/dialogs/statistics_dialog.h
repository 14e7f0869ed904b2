#pragma once
#include <windows.h>

// The statistics dialog (template 109): timing and counters of the current
// fractal's calculation, refreshed every second until it ends. Centred over
// its owner; not full-screen.
INT_PTR RunStatisticsDialog(HWND owner);
