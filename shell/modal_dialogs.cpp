#include "shell/app_globals.h"

// The dialogs of the program join here; until then their commands open nothing.
ModalDialogs DefaultModalDialogs() { return ModalDialogs{}; }
