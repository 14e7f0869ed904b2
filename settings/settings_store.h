#pragma once
#include <cstdint>
#include <string>

// The key-value store under SettingsKey: the registry on Windows, memory
// elsewhere and in core tests. Its calls mirror the registry's, so that
// SettingsKey keeps the registry's rules on every store.
class SettingsStore {
 public:
  using KeyHandle = std::uintptr_t;
  static constexpr std::uint32_t kTypeString = 1;  // REG_SZ
  static constexpr std::uint32_t kTypeBinary = 3;  // REG_BINARY
  static constexpr std::uint32_t kTypeDword = 4;   // REG_DWORD

  enum class QueryResult { kOk, kMoreData, kNotFound, kFailed };

  virtual ~SettingsStore() = default;
  // path is below the current user's root.
  virtual bool CreateKey(const std::wstring& path, KeyHandle* key) = 0;
  virtual bool OpenKey(const std::wstring& path, KeyHandle* key) = 0;
  virtual void CloseKey(KeyHandle key) = 0;
  virtual bool SetValue(KeyHandle key, const wchar_t* name, std::uint32_t type, const void* data,
                        std::uint32_t size) = 0;
  // As RegQueryValueExW: *size is the buffer size in, the value's size out
  // (also on kMoreData); data may be nullptr to ask for the size.
  virtual QueryResult QueryValue(KeyHandle key, const wchar_t* name, std::uint32_t* type,
                                 void* data, std::uint32_t* size) = 0;
};

// The store of this build: the registry on Windows, a process-wide memory store elsewhere.
SettingsStore& DefaultSettingsStore();
// Installs a store for the whole process; nullptr restores the default.
void SetSettingsStoreForTesting(SettingsStore* store);
SettingsStore& CurrentSettingsStore();
