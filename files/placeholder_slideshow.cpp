// TEMPORARY: replaced by the slideshow module.
#include "engine/fractal.h"
#include "files/slideshow.h"

bool StopSlideshow(Fractal& fractal) {
  fractal.slideshowTimer = 0;
  return true;
}
