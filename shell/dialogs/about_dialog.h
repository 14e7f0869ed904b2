#pragma once
#include <windows.h>

// The about dialog (template 103): the program's name, its version in blue
// and "Freeware!" in red.
INT_PTR RunAboutDialog(HWND owner);
