#pragma once

// What the picture-file and slideshow operations report. The values are
// those the operations have always returned, so that callers and tests that
// compare numbers keep working.
enum FileResult : int {
  kFileSuccess = 1,
  kFileNotFound = 3,    // nothing found, or the file could not be opened
  kFileNotCreated = 4,  // the file could not be written
  kFileNotPicture = 5,  // the file is not loadable as a picture
};
