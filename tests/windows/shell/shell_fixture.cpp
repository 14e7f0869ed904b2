/*
 * Runs the program inside the test process, with file dialogs, message boxes and display power
 * faked, and with its settings under the current user's registry key, which is emptied before and
 * after each test. SetUp puts the fakes into App().platform; they record their calls in g_fakes,
 * where tests also set the answers through Fakes(). The window belongs to the test's own thread,
 * so posted messages wait until PumpQueued runs, directly or through PumpUntil and the helpers
 * built on it.
 */
#include "tests/windows/shell/shell_fixture.h"

#include <cstring>
#include <iterator>

#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

constexpr wchar_t kKeyPath[] = L"Software\\Kelmor\\Vortaxa";
FakeSystemDialogs g_fakes;
std::atomic<long> g_spyUnitLimit{50};

std::wstring OrNone(const wchar_t* text) { return text != nullptr ? text : L"<none>"; }

DialogCall Record(const OPENFILENAMEW* dialog) {
  DialogCall call;
  call.title = OrNone(dialog->lpstrTitle);
  call.initialDir = OrNone(dialog->lpstrInitialDir);
  call.fileOnEntry = dialog->lpstrFile != nullptr ? dialog->lpstrFile : L"";
  call.defaultExtension = OrNone(dialog->lpstrDefExt);
  // The filter is a list of strings closed by two zero characters. A single zero is recorded as a
  // bar, and the closing pair is added after the loop: Bitmap, zero, *.bmp, zero, zero becomes
  // Bitmap|*.bmp||.
  for (const wchar_t* p = dialog->lpstrFilter; p != nullptr && (p[0] != L'\0' || p[1] != L'\0');
       ++p) {
    call.filter += p[0] == L'\0' ? L'|' : p[0];
  }
  if (dialog->lpstrFilter != nullptr) call.filter += L"||";
  call.flags = dialog->Flags;
  call.structSize = dialog->lStructSize;
  call.hasFileTitle = dialog->lpstrFileTitle != nullptr;
  call.owner = dialog->hwndOwner;
  return call;
}

void CopyOut(const std::wstring& text, wchar_t* buffer, DWORD capacity) {
  const std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
  text.copy(buffer, count);
  buffer[count] = L'\0';
}

BOOL WINAPI FakeOpen(OPENFILENAMEW* dialog) {
  g_fakes.openCalls.push_back(Record(dialog));
  if (!g_fakes.openAnswer) return FALSE;
  CopyOut(*g_fakes.openAnswer, dialog->lpstrFile, dialog->nMaxFile);
  if (dialog->lpstrFileTitle != nullptr) {
    CopyOut(g_fakes.openTitle, dialog->lpstrFileTitle, dialog->nMaxFileTitle);
  }
  return TRUE;
}

BOOL WINAPI FakeSave(OPENFILENAMEW* dialog) {
  g_fakes.saveCalls.push_back(Record(dialog));
  if (!g_fakes.saveAccepts) return FALSE;
  // The path is built in full before CopyOut, which overwrites lpstrFile, the source of the name.
  // Folder C:\a and name b give C:\a\b.bmp.
  std::wstring path = dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : L"";
  if (!path.empty()) path += L"\\";
  path += dialog->lpstrFile;
  path += L".bmp";  // the dialog's default extension
  CopyOut(path, dialog->lpstrFile, dialog->nMaxFile);
  return TRUE;
}

int WINAPI FakeMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT style) {
  g_fakes.messageBoxes.push_back({OrNone(text), OrNone(caption), style});
  return g_fakes.messageBoxAnswer;
}

bool FakeDisplayPower(bool on) {
  g_fakes.displayPowerCalls.push_back(on);
  return g_fakes.displayPowerResult;
}

FractalPtr MakeSpy(int type, WindowSurface& window, HostServices& host) {
  FractalPtr created = MakeFractal<SpyFractal>(window, host);
  auto* spy = static_cast<SpyFractal*>(created.get());
  spy->typeId = spy->fileTypeId = type;
  // The limit is copied when the fractal is made, so a later change of g_spyUnitLimit reaches only
  // spies made after it.
  spy->unitLimit = g_spyUnitLimit.load();
  return created;
}

}  // namespace

FakeSystemDialogs& Fakes() { return g_fakes; }

std::wstring ResourceString(UINT id) {
  const wchar_t* text = nullptr;
  // With a length of 0, LoadStringW copies nothing and gives a pointer to the resource itself.
  // That text need not end in a zero, so the returned length marks its end.
  const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

void ShellFixture::SetUp() {
  // A running program would make every start of this one a second instance.
  ASSERT_EQ(FindWindowW(L"Vortaxa", nullptr), nullptr) << "another Vortaxa window is open";
  ClearSettings();
  g_fakes = FakeSystemDialogs{};
  AppGlobals& app = App();
  app.platform.getOpenFileName = FakeOpen;
  app.platform.getSaveFileName = FakeSave;
  app.platform.messageBox = FakeMessageBox;
  app.platform.setDisplayPower = FakeDisplayPower;
  app.platform.createFractal = nullptr;
}

// Closing comes first, while the fakes are still installed. It also stores settings, so these are
// cleared last.
void ShellFixture::TearDown() {
  if (App().mainWindow != nullptr) {
    SendMessageW(App().mainWindow, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return App().mainWindow == nullptr; }));
  }
  PumpQueued();  // the quit message of the destroyed window
  AppGlobals& app = App();
  app.platform = ShellPlatform{};
  app.dialogs = DefaultModalDialogs();
  app.selection = SelectionState{};
  app.displayOff = false;
  ClearSettings();
}

HWND ShellFixture::StartProgram() {
  EXPECT_TRUE(InitInstance(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
  // The window can exist before its first fractal does, so messages are pumped until there is one.
  EXPECT_TRUE(PumpUntil([] { return App().currentFractal != nullptr; }));
  return App().mainWindow;
}

void ShellFixture::UseSpyFractals(long unitLimit) {
  g_spyUnitLimit = unitLimit;
  App().platform.createFractal = MakeSpy;
}

SpyFractal& ShellFixture::Spy() { return dynamic_cast<SpyFractal&>(*App().currentFractal); }

bool ShellFixture::PumpUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Messages are handled before the condition is tested, and the condition before the time, so
    // it is tested at least once. The wait of at most 5 ms lets a change made by the calculation
    // thread be noticed even if no message comes with it.
    PumpQueued();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void ShellFixture::PumpQueued() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Dropped, so that closing the window does not end this loop and no old quit message is left
    // for the next test.
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool ShellFixture::CreateFractalOfType(int requested, int expectedType) {
  PostMessageW(Window(), WM_CREATE_FRACTAL, static_cast<WPARAM>(requested), 0);
  // Read after posting but before pumping, so this is still the old fractal. Comparing pointers
  // matters when the type stays the same, as when 10 is requested while type 5 is shown.
  Fractal* before = App().currentFractal.get();
  return PumpUntil([&] {
    const Fractal* now = App().currentFractal.get();
    return now != nullptr && now != before && now->typeId == expectedType;
  });
}

bool ShellFixture::WaitForCalculationEnd() {
  return PumpUntil([] {
    const Fractal* f = App().currentFractal.get();
    // A cleared running flag is not enough: the fractal must also hold no thread any more.
    return f != nullptr && !f->running.load() && !f->HasThread();
  });
}

LRESULT ShellFixture::Command(UINT command) {
  return SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void ShellFixture::ClearSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, kKeyPath); }

std::optional<std::uint32_t> ShellFixture::ReadDwordSetting(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::wstring> ShellFixture::StoredValues() {
  std::vector<std::wstring> values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    // RegEnumValueW overwrites both lengths with those of the value it read, so they are set anew
    // in each round.
    DWORD nameLength = static_cast<DWORD>(std::size(name));
    BYTE data[2048] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) !=
        ERROR_SUCCESS) {
      break;
    }
    std::wstring value = std::wstring(name) + L"=";
    // Entries read like Fractal=dword:8 or Chip=sz:garbage. Other types show by number, so
    // REG_BINARY gives type 3.
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      DWORD number = 0;
      std::memcpy(&number, data, sizeof number);
      value += L"dword:" + std::to_wstring(number);
    } else if (type == REG_SZ) {
      value += L"sz:" + std::wstring(reinterpret_cast<const wchar_t*>(data));
    } else {
      value += L"type " + std::to_wstring(type);
    }
    values.push_back(value);
  }
  RegCloseKey(key);
  return values;
}

std::optional<std::wstring> ShellFixture::ReadStringSetting(const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof(text);
  if (RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(text);
}

void ShellFixture::WriteSetting(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  // Creates the key if it is missing, as it is after ClearSettings. A failure here leaves this
  // function only, not the test that called it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void ShellFixture::WriteStringSetting(const wchar_t* name, const std::wstring& text) {
  // The size is in bytes and includes the closing zero: garbage has 7 characters of 2 bytes, so (7
  // + 1) * 2 = 16.
  WriteSetting(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void ShellFixture::WriteDwordSetting(const wchar_t* name, std::uint32_t value) {
  const DWORD data = value;
  WriteSetting(name, REG_DWORD, &data, sizeof data);
}

std::wstring ShellFixture::Caption(HWND window) {
  wchar_t text[260] = {};
  GetWindowTextW(window, text, 260);
  return text;
}
