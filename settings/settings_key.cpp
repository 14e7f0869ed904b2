/*
 * Reads and writes numbers and texts under one settings key, converting them to and from
 * little-endian bytes so that the stored form does not depend on the platform. Each write creates
 * the key and each read opens it; both go through Acquire, make one store call and close the key
 * again. The store is chosen when a SettingsKey is constructed and is held by reference, so it
 * must outlive the object.
 */
#include "settings/settings_key.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <vector>

#include "resources/strings.h"

namespace {
// Not owned; null selects the default store.
std::atomic<SettingsStore*> g_testStore{nullptr};

// The store holds UTF-16LE; wchar_t is 16 bits on Windows and 32 elsewhere.
std::vector<unsigned char> ToUtf16Bytes(const wchar_t* text, std::size_t length) {
  std::vector<unsigned char> bytes;
  bytes.reserve((length + 1) * 2);
  // Runs one step past the text to add the terminator: L"A" becomes 41 00 00 00.
  for (std::size_t i = 0; i <= length; ++i) {
    const auto unit = static_cast<std::uint32_t>(i < length ? text[i] : 0) & 0xFFFFu;
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return bytes;
}
}  // namespace

// Affects only keys constructed afterwards, since existing ones keep their reference.
void SetSettingsStoreForTesting(SettingsStore* store) { g_testStore.store(store); }

SettingsStore& CurrentSettingsStore() {
  // Loaded once, so the pointer tested is the pointer used even if another thread changes it.
  SettingsStore* store = g_testStore.load();
  return store != nullptr ? *store : DefaultSettingsStore();
}

SettingsKey::SettingsKey() : SettingsKey(CurrentSettingsStore()) {}

SettingsKey::SettingsKey(SettingsStore& store) : store_(store) {
  // With no path text, path_ stays null and Acquire refuses, so every read and write returns
  // false.
  if (LoadStringInto(IDS_SETTINGS_PATH, pathText_, static_cast<int>(std::size(pathText_))) > 0)
    path_ = pathText_;
}

// Releases a key that a caller got through Create or Open and left open.
SettingsKey::~SettingsKey() { Close(); }

bool SettingsKey::Create() { return Acquire(&SettingsStore::CreateKey); }

bool SettingsKey::Open() { return Acquire(&SettingsStore::OpenKey); }

// The member pointer is the only difference between creating and opening; the call through it
// still reaches the store's override.
bool SettingsKey::Acquire(bool (SettingsStore::*how)(const std::wstring&,
                                                     SettingsStore::KeyHandle*)) {
  if (path_ == nullptr) return false;
  // Closing first keeps an earlier handle from leaking, and leaves key_ at 0 if the store then
  // fails.
  Close();
  SettingsStore::KeyHandle key = 0;
  if (!(store_.*how)(path_, &key)) return false;
  key_ = key;
  return true;
}

void SettingsKey::Close() {
  // Zero means no key is held, so a repeated Close does nothing.
  if (key_ != 0) store_.CloseKey(key_);
  key_ = 0;
}

bool SettingsKey::WriteDword(const wchar_t* name, std::uint32_t value) {
  if (!Create()) return false;
  // Shifts fix the order whatever the host's: 0x12345678 is stored as 78 56 34 12.
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
      static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>(value >> 24)};
  const bool ok = store_.SetValue(key_, name, SettingsStore::kTypeDword, bytes, 4);
  Close();
  return ok;
}

bool SettingsKey::WriteString(const wchar_t* name, const wchar_t* text) {
  if (text == nullptr) return false;
  if (!Create()) return false;
  // The byte count passed on includes the terminator, so an empty text takes two bytes.
  const std::vector<unsigned char> bytes = ToUtf16Bytes(text, std::wcslen(text));
  const bool ok = store_.SetValue(key_, name, SettingsStore::kTypeString, bytes.data(),
                                  static_cast<std::uint32_t>(bytes.size()));
  Close();
  return ok;
}

bool SettingsKey::ReadDword(const wchar_t* name, std::uint32_t* value) {
  if (!Open()) return false;
  // Starts from the caller's value, so *value must be initialised before the call.
  unsigned char bytes[4] = {
      static_cast<unsigned char>(*value & 0xFF), static_cast<unsigned char>((*value >> 8) & 0xFF),
      static_cast<unsigned char>((*value >> 16) & 0xFF), static_cast<unsigned char>(*value >> 24)};
  // Capacity on the way in, stored size on the way out; a number must report exactly 4.
  std::uint32_t size = 4;
  std::uint32_t type = 0;
  // A value of another type (a text, four bytes of binary) is not a number the
  // program stored: the caller keeps its default rather than take its bytes.
  const bool ok =
      store_.QueryValue(key_, name, &type, bytes, &size) == SettingsStore::QueryResult::kOk &&
      type == SettingsStore::kTypeDword && size == 4;
  Close();
  if (!ok) return false;
  *value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
  return true;
}

bool SettingsKey::ReadString(const wchar_t* name, wchar_t* buffer, std::uint32_t* sizeBytes) {
  if (buffer == nullptr || sizeBytes == nullptr) return false;
  if (!Open()) return false;
  const std::uint32_t capacityBytes = *sizeBytes;
  // A scratch copy: the store may write into its buffer before it fails.
  std::vector<unsigned char> scratch(capacityBytes + 2, 0);
  // A separate variable, because capacityBytes is needed again for the terminator check.
  std::uint32_t size = capacityBytes;
  std::uint32_t type = 0;
  const bool ok = store_.QueryValue(key_, name, &type, scratch.data(), &size) ==
                  SettingsStore::QueryResult::kOk;
  Close();
  *sizeBytes = size;
  // Likewise a number or binary value is no text.
  if (!ok || type != SettingsStore::kTypeString) return false;

  // From here on lengths are in 16-bit units; halving drops an odd last byte, so 7 bytes count as
  // 3 units.
  const std::uint32_t capacityUnits = capacityBytes / 2;
  const std::uint32_t units = size / 2;
  // The text ends at its first zero unit, or at the stored size when there is none.
  std::uint32_t length = 0;
  while (length < units && (scratch[2 * length] != 0 || scratch[2 * length + 1] != 0)) ++length;
  // With 8 bytes, or 4 units, three characters fit and four are refused; buffer has not been
  // touched yet.
  if (length + 1 > capacityUnits) return false;  // no room for the terminator
  for (std::uint32_t i = 0; i < length; ++i) {
    // Widens each unit to one wchar_t, so buffer needs one element per two bytes of capacity, even
    // where wchar_t is 32 bits.
    buffer[i] = static_cast<wchar_t>(scratch[2 * i] | (scratch[2 * i + 1] << 8));
  }
  buffer[length] = L'\0';
  return true;
}

bool SettingsKey::ReadString(const wchar_t* name, std::wstring* text, std::uint32_t capacityBytes) {
  // The extra element keeps the buffer non-empty for a capacity of 0 or 1, which the call below
  // then refuses.
  std::vector<wchar_t> buffer(capacityBytes / 2 + 1, L'\0');
  std::uint32_t size = capacityBytes;
  if (!ReadString(name, buffer.data(), &size)) return false;
  // Reached only on success, so a failed read leaves *text as it was.
  text->assign(buffer.data());
  return true;
}
