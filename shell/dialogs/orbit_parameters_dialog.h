#pragma once
#include <windows.h>

// The "Parameters" dialog (template 104) of the seven orbit types: a, b and c
// with the type's labels, points per colour and random colours, applied to
// the current fractal. Returns the id of the button that closed it.
INT_PTR RunOrbitParametersDialog(HWND owner);
