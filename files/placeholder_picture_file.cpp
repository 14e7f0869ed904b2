// TEMPORARY: replaced by the picture-file module.
#include "engine/fractal.h"

int Fractal::SaveToFile(const std::wstring&) { return 4; }
int Fractal::LoadFromFile(const std::wstring&, bool) { return 5; }
