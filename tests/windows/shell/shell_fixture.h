#pragma once
#include <windows.h>
#include <commdlg.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/app_globals.h"
#include "tests/support/fakes.h"

// What a file dialog was asked, copied out of its record.
struct DialogCall {
  std::wstring title;
  std::wstring initialDir;  // "<none>" when there was none
  std::wstring fileOnEntry;
  std::wstring defaultExtension;
  std::wstring filter;  // terminators shown as '|'
  DWORD flags = 0;
  DWORD structSize = 0;
  bool hasFileTitle = false;
  HWND owner = nullptr;
};

struct MessageBoxCall {
  std::wstring text;
  std::wstring caption;  // "<none>" when there was none
  UINT style = 0;
};

// The stand-ins for the modal system dialogs: they record each call and
// answer as told.
struct FakeSystemDialogs {
  std::vector<DialogCall> openCalls;
  std::vector<DialogCall> saveCalls;
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<bool> displayPowerCalls;
  // The open dialog's answer: a full path (nullopt = cancel) and file title.
  std::optional<std::wstring> openAnswer;
  std::wstring openTitle;
  // The save dialog joins the initial folder and the proposed name with ".bmp".
  bool saveAccepts = true;
  int messageBoxAnswer = IDOK;
  bool displayPowerResult = true;
};
FakeSystemDialogs& Fakes();

// A fractal for the shell's own logic: records the view operations the
// commands and the stylus reach, and plots a bounded number of pixels.
class SpyFractal : public TestFractal {
 public:
  struct ZoomCall {
    double x1, y1, x2, y2;
    bool zoomIn;
  };
  SpyFractal(WindowSurface& window, HostServices& host) : TestFractal(window, host) {}
  void ZoomToRect(double x1, double y1, double x2, double y2, bool zoomIn) override {
    zoomCalls.push_back({x1, y1, x2, y2, zoomIn});
  }
  void ZoomByFactor(double factor) override { zoomFactors.push_back(factor); }
  void ZoomPrevious() override { ++zoomPreviousCalls; }

  std::vector<ZoomCall> zoomCalls;
  std::vector<double> zoomFactors;
  int zoomPreviousCalls = 0;
};

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program as WinMain does and waits for its first fractal.
  HWND StartProgram();
  // Replaces fractal construction by SpyFractal (set before StartProgram).
  void UseSpyFractals(long unitLimit = 50);
  SpyFractal& Spy();

  // Handles messages until the condition holds; false after the time-out.
  bool PumpUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Handles what is queued now.
  void PumpQueued();
  // Posts WM_CREATE_FRACTAL and waits until a fractal of that type is current.
  bool CreateFractalOfType(int requested, int expectedType);
  bool WaitForCalculationEnd();
  LRESULT Command(UINT command);

  Fractal& Current() { return *App().currentFractal; }
  HWND Window() const { return App().mainWindow; }

  static void ClearSettings();
  static std::optional<std::uint32_t> ReadDwordSetting(const wchar_t* name);
  static std::optional<std::wstring> ReadStringSetting(const wchar_t* name);
  static void WriteStringSetting(const wchar_t* name, const std::wstring& text);
  static void WriteDwordSetting(const wchar_t* name, std::uint32_t value);
  static void WriteSetting(const wchar_t* name, DWORD type, const void* data, DWORD size);
  // Every value of the program's key as "name=dword:N" or "name=sz:text"
  // (other types as "name=type T", never expected), in the key's order.
  static std::vector<std::wstring> StoredValues();
  static std::wstring Caption(HWND window);
};

// Reads text of a string-table entry through the resources of this module.
std::wstring ResourceString(UINT id);
