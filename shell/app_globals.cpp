#include "shell/app_globals.h"

namespace {
AppGlobals g_app;
}  // namespace

AppGlobals& App() { return g_app; }
