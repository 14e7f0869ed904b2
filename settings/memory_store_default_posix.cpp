#include "settings/memory_settings_store.h"

// Without a registry the program's settings live for the life of the process.
SettingsStore& DefaultSettingsStore() {
  static MemorySettingsStore store;
  return store;
}
