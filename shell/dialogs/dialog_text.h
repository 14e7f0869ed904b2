#pragma once
#include <windows.h>

// Reading and writing the numbers of a dialog's edit boxes. A read takes the
// box's whole text (a long corner written by SetItemDouble reads back as the
// same number) and converts it with the shared number scanner: a box that
// holds no finite number leaves the value as it was and returns false.
constexpr int kDialogTextCapacity = 80;

bool ReadItemDouble(HWND dialog, int id, double* value);
bool ReadItemInt(HWND dialog, int id, int* value);

// printf-style formats of one number ("%lf", "%lg", "%d"). A text longer than
// the box's buffer (a corner of 1e75 in "%lf") is formatted in full into a
// buffer of its own size, never cut or overrun.
// The format is checked at each call as printf's own (the C99 printf of
// __USE_MINGW_ANSI_STDIO, hence gnu_printf).
__attribute__((format(gnu_printf, 3, 0))) void SetItemDouble(HWND dialog, int id,
                                                             const char* format, double value);
void SetItemInt(HWND dialog, int id, int value);

// A string of the string table, at most kDialogTextCapacity - 1 characters.
void SetItemString(HWND dialog, int id, UINT stringId);
