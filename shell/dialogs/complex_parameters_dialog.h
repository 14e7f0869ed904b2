#pragma once
#include <windows.h>

// The "Complex Parameters" dialog (template 107) of Mandelbrot and Julia:
// iterations, Real[0] and Imag[0], the method with its relief amount and the
// integer algorithm, applied to the current fractal. Returns the id of the
// button that closed it.
INT_PTR RunComplexParametersDialog(HWND owner);
