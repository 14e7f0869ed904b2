#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "settings/settings_store.h"

// Keys and values in memory, with the registry's case-insensitive names.
class MemorySettingsStore : public SettingsStore {
 public:
  struct Value {
    std::uint32_t type = 0;
    std::vector<unsigned char> bytes;
  };

  bool CreateKey(const std::wstring& path, KeyHandle* key) override;
  bool OpenKey(const std::wstring& path, KeyHandle* key) override;
  void CloseKey(KeyHandle key) override;
  bool SetValue(KeyHandle key, const wchar_t* name, std::uint32_t type, const void* data,
                std::uint32_t size) override;
  QueryResult QueryValue(KeyHandle key, const wchar_t* name, std::uint32_t* type, void* data,
                         std::uint32_t* size) override;

  // For tests: the raw value, or nullptr.
  const Value* Find(const std::wstring& path, const std::wstring& name) const;
  bool KeyExists(const std::wstring& path) const;
  int OpenKeyCount() const;
  // Forgets every key and value.
  void Clear();
  // Fails every later create and set, as a read-only registry would.
  void SetWritable(bool writable) { writable_ = writable; }

 private:
  using Values = std::map<std::wstring, Value>;
  mutable std::mutex mutex_;
  std::map<std::wstring, Values> keys_;
  std::map<KeyHandle, std::wstring> open_;
  KeyHandle nextHandle_ = 1;
  bool writable_ = true;
};
