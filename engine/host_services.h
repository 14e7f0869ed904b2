#pragma once
#include "settings/settings_store.h"

// What the core asks of the window that shows it. The Win32 side calls
// SetTimer/KillTimer, the shell's navigation-bar text and MessageBeep; tests
// use a fake that records the calls.
class HostServices {
 public:
  virtual ~HostServices() = default;

  // Where a fractal created on this host keeps its options and parameters:
  // the user's settings, unless the host keeps a store of its own.
  virtual SettingsStore& Settings() { return CurrentSettingsStore(); }

  virtual unsigned SetTimer(unsigned id, unsigned periodMs) = 0;  // the timer id, 0 on failure
  virtual void KillTimer(unsigned id) = 0;
  // nullptr gives the title back.
  virtual void SetNavBarText(const wchar_t* text) = 0;
  // The short exclamation sound; called on the calculation thread.
  virtual void Beep() = 0;
};

// A host that does nothing.
class NullHost : public HostServices {
 public:
  unsigned SetTimer(unsigned id, unsigned) override { return id; }
  void KillTimer(unsigned) override {}
  void SetNavBarText(const wchar_t*) override {}
  void Beep() override {}
};
