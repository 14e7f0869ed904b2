/*
 * Keeps settings in two maps under one mutex: folded key paths to their values, and open handles
 * to folded paths. A handle comes from CreateKey or OpenKey and is needed to set or query values,
 * while the inspection methods take paths directly. Closing a handle leaves the key and its values
 * in place.
 */
#include "settings/memory_settings_store.h"

#include <cstring>
#include <cwctype>

namespace {
// Names are folded both when stored and when looked up, so "Delay" and "DELAY" share one entry.
std::wstring Fold(const std::wstring& text) {
  std::wstring folded = text;
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return folded;
}
}  // namespace

bool MemorySettingsStore::CreateKey(const std::wstring& path, KeyHandle* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::wstring folded = Fold(path);
  // An existing key can be opened this way even when the store is read-only; only adding one needs
  // writable_.
  if (keys_.find(folded) == keys_.end()) {
    if (!writable_) return false;
    // operator[] inserts an empty value map, which makes the key exist.
    keys_[folded];
  }
  *key = nextHandle_++;
  open_[*key] = folded;
  return true;
}

bool MemorySettingsStore::OpenKey(const std::wstring& path, KeyHandle* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::wstring folded = Fold(path);
  if (keys_.find(folded) == keys_.end()) return false;
  *key = nextHandle_++;
  open_[*key] = folded;
  return true;
}

void MemorySettingsStore::CloseKey(KeyHandle key) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_.erase(key);
}

bool MemorySettingsStore::SetValue(KeyHandle key, const wchar_t* name, std::uint32_t type,
                                   const void* data, std::uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto open = open_.find(key);
  if (open == open_.end() || !writable_) return false;
  Value value;
  value.type = type;
  const auto* bytes = static_cast<const unsigned char*>(data);
  value.bytes.assign(bytes, bytes + size);
  // A null name becomes the empty name, and an existing value is replaced along with its type.
  keys_[open->second][Fold(name != nullptr ? name : L"")] = std::move(value);
  return true;
}

SettingsStore::QueryResult MemorySettingsStore::QueryValue(KeyHandle key, const wchar_t* name,
                                                           std::uint32_t* type, void* data,
                                                           std::uint32_t* size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto open = open_.find(key);
  if (open == open_.end()) return QueryResult::kFailed;
  // operator[] adds nothing here: a path in open_ has its entry in keys_, because Clear drops both
  // together.
  const Values& values = keys_[open->second];
  const auto found = values.find(Fold(name != nullptr ? name : L""));
  if (found == values.end()) return QueryResult::kNotFound;
  const Value& value = found->second;
  if (type != nullptr) *type = value.type;
  const auto needed = static_cast<std::uint32_t>(value.bytes.size());
  if (data == nullptr) {
    *size = needed;
    return QueryResult::kOk;
  }
  // Nothing is copied into a short buffer: a 6-byte value queried with 4 returns kMoreData and
  // size 6.
  if (needed > *size) {
    *size = needed;
    return QueryResult::kMoreData;
  }
  if (needed > 0) std::memcpy(data, value.bytes.data(), needed);
  *size = needed;
  return QueryResult::kOk;
}

// The pointer leads into the map and outlives the lock: Clear makes it dangle, and a later
// SetValue changes what it shows.
const MemorySettingsStore::Value* MemorySettingsStore::Find(const std::wstring& path,
                                                            const std::wstring& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto key = keys_.find(Fold(path));
  if (key == keys_.end()) return nullptr;
  const auto value = key->second.find(Fold(name));
  return value == key->second.end() ? nullptr : &value->second;
}

bool MemorySettingsStore::KeyExists(const std::wstring& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.find(Fold(path)) != keys_.end();
}

int MemorySettingsStore::OpenKeyCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(open_.size());
}

// nextHandle_ keeps counting, so a handle from before Clear doesn't match a newer one.
void MemorySettingsStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.clear();
  open_.clear();
  writable_ = true;
}
