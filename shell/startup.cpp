/*
 * Brings up the main window, or hands over to one that is already running, and pumps messages
 * until the program quits. InitInstance registers the class, creates, sizes and shows the window,
 * then posts the request for the first fractal. RunMessageLoop has to follow it, since the posted
 * request waits in the queue until then.
 */
#include "shell/startup.h"

#include <commctrl.h>

#include <cstdint>

#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "settings/settings_key.h"
#include "shell/app_globals.h"
#include "shell/main_window.h"
#include "shell/pocket_shell.h"

namespace {

constexpr int kNameCapacity = 128;

// Sets the outer size so that the client area holds the screen and the menu bar.
void SizeMainWindow(HWND window, int menuBarHeight) {
  RECT rect{0, 0, kScreenWidth, kScreenHeight + menuBarHeight};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

}  // namespace

// False means either that another instance was brought forward or that the window could not be
// created; the caller cannot tell which.
bool InitInstance(HINSTANCE instance, int showCommand) {
  AppGlobals& app = App();
  app.instance = instance;
  wchar_t className[kNameCapacity] = {};
  wchar_t title[kNameCapacity] = {};
  LoadStringW(instance, IDS_WINDOW_CLASS, className, kNameCapacity);
  LoadStringW(instance, IDS_APP_TITLE, title, kNameCapacity);

  // By class only: the caption changes while it shows navigation-bar text.
  if (HWND running = FindWindowW(className, nullptr); running != nullptr) {
    pocket::BringToFront(running);
    return false;
  }
  RegisterMainWindowClass(instance, className);

  HWND window = CreateWindowExW(0, className, title, kMainWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return false;
  app.mainWindow = window;

  // The desktop window is the handheld's screen: its client area is exactly
  // the screen above the menu bar.
  SizeMainWindow(window, pocket::MenuBarHeight(app.menuBar));
  pocket::DockMenuBar(app.menuBar);

  ShowWindow(window, showCommand);
  UpdateWindow(window);

  std::uint32_t type = 0;
  SettingsKey settings;
  // A missing or unreadable setting falls back to type 0.
  if (!settings.ReadDword(L"Fractal", &type)) type = 0;
  PostMessageW(window, WM_CREATE_FRACTAL, type, 0);
  return true;
}

void RegisterMainWindowClass(HINSTANCE instance, const wchar_t* className) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);  // the desktop needs a pointer
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = className;
  // The result is not checked here: without the class, CreateWindowExW fails and InitInstance
  // returns false.
  RegisterClassW(&wc);
}

int RunMessageLoop(HINSTANCE instance) {
  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  MSG message{};
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A key taken as an accelerator has already become a command and must not be dispatched again
    // as a key.
    if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}
