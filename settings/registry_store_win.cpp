/*
 * Passes the settings calls straight to the Win32 registry API and turns its status codes into the
 * store's results. A KeyHandle is the HKEY itself cast to an integer, so the object has no state
 * of its own and each handle obtained has to be given back through CloseKey.
 */
#include <windows.h>

#include "settings/settings_store.h"

namespace {

// The current user's registry: HKEY_CURRENT_USER\<path>.
class RegistryStore : public SettingsStore {
 public:
  bool CreateKey(const std::wstring& path, KeyHandle* key) override {
    HKEY handle = nullptr;
    wchar_t emptyClass[] = L"";
    // Opens the key if it exists and creates it otherwise; a non-volatile key survives a restart.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    *key = reinterpret_cast<KeyHandle>(handle);
    return true;
  }

  bool OpenKey(const std::wstring& path, KeyHandle* key) override {
    HKEY handle = nullptr;
    // Write access is requested even if the caller will only read, so a key the user can't write
    // to fails to open.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &handle) !=
        ERROR_SUCCESS) {
      return false;
    }
    *key = reinterpret_cast<KeyHandle>(handle);
    return true;
  }

  void CloseKey(KeyHandle key) override { RegCloseKey(reinterpret_cast<HKEY>(key)); }

  bool SetValue(KeyHandle key, const wchar_t* name, std::uint32_t type, const void* data,
                std::uint32_t size) override {
    return RegSetValueExW(reinterpret_cast<HKEY>(key), name, 0, type,
                          static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }

  QueryResult QueryValue(KeyHandle key, const wchar_t* name, std::uint32_t* type, void* data,
                         std::uint32_t* size) override {
    DWORD valueType = 0;
    // A DWORD copy carries the size in and out; with null data the API succeeds and reports the
    // size needed.
    DWORD valueSize = *size;
    const LONG result = RegQueryValueExW(reinterpret_cast<HKEY>(key), name, nullptr, &valueType,
                                         static_cast<BYTE*>(data), &valueSize);
    *size = valueSize;
    if (type != nullptr) *type = valueType;
    switch (result) {
      case ERROR_SUCCESS:
        return QueryResult::kOk;
      case ERROR_MORE_DATA:
        return QueryResult::kMoreData;
      case ERROR_FILE_NOT_FOUND:
        return QueryResult::kNotFound;
      default:
        return QueryResult::kFailed;
    }
  }
};

}  // namespace

SettingsStore& DefaultSettingsStore() {
  static RegistryStore store;
  return store;
}
