#pragma once
#include <windows.h>

// The "Fractal Type" dialog (template 105): a sorted list of the nine type
// names with the description of the entry under the cursor. Returns the
// chosen FractalTypeId after Ok or the done button, 0 after Cancel.
INT_PTR RunFractalTypeDialog(HWND owner);
