#pragma once
#include <windows.h>

// The view dialog (template 106): the corners of the current fractal's view.
// Ok applies the typed rectangle and records the old view in the zoom
// history, Default applies the type's default view, Cancel changes nothing.
// Returns the button's id (1, 3 or 2).
INT_PTR RunViewDialog(HWND owner);
