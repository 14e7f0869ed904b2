#pragma once
#include <cstdint>
#include <string>

#include "settings/settings_store.h"

// One key of the settings store (HKEY_CURRENT_USER\<string 40016>), opened
// and closed around every single value access. String sizes are bytes of
// UTF-16 text, terminator included, on every platform.
class SettingsKey {
 public:
  SettingsKey();
  explicit SettingsKey(SettingsStore& store);
  ~SettingsKey();
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  bool Create();
  bool Open();
  void Close();

  bool WriteDword(const wchar_t* name, std::uint32_t value);
  bool WriteString(const wchar_t* name, const wchar_t* text);
  // value is untouched on failure.
  bool ReadDword(const wchar_t* name, std::uint32_t* value);
  // *sizeBytes is the buffer's size in bytes of UTF-16 text on entry and the
  // size the store reported on return. On failure (missing value, a value too
  // large for the buffer) the buffer is unchanged. A value stored without a
  // terminator is terminated when there is room for it, and fails otherwise.
  bool ReadString(const wchar_t* name, wchar_t* buffer, std::uint32_t* sizeBytes);
  // Convenience over ReadString: capacity in bytes, as the callers' buffers.
  bool ReadString(const wchar_t* name, std::wstring* text, std::uint32_t capacityBytes);

  const wchar_t* Path() const { return path_; }
  bool IsOpen() const { return key_ != 0; }

 private:
  // Create and Open: closes the key held, then gets one for the path.
  bool Acquire(bool (SettingsStore::*how)(const std::wstring&, SettingsStore::KeyHandle*));

  SettingsStore& store_;
  const wchar_t* path_ = nullptr;
  SettingsStore::KeyHandle key_ = 0;
  wchar_t pathText_[128] = {};
};
