#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/picture.h"

// The running state of a slideshow inside a Fractal. files/slideshow starts
// and advances it; Fractal::EndSlideshow ends it, so that stopping a
// calculation can end a slideshow without reaching up into files/.
struct SlideshowState {
  unsigned timer = 0;  // 0 while no slideshow runs
  std::wstring pattern;
  std::wstring folder;
  std::optional<std::vector<std::wstring>> files;  // none when no slideshow runs
  int count = 0;
  int next = 0;
  std::optional<Picture> savedPicture;  // the picture shown before the slideshow

  bool Running() const { return timer != 0; }
};
