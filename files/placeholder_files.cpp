// TEMPORARY: replaced by the picture-file and slideshow modules.
#include "engine/fractal.h"
#include "files/slideshow.h"

int Fractal::SaveToFile(const std::wstring&) { return 4; }
int Fractal::LoadFromFile(const std::wstring&, bool) { return 5; }
bool StopSlideshow(Fractal& fractal) {
  fractal.slideshowTimer = 0;
  return true;
}
