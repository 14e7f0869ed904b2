/*
 * Creates the menu bar with its tooltips, centres windows and switches the display on or off.
 * CreateMenuBar takes the module instance from App(), and SetDisplayPower takes its fallback
 * window from there, so that fallback works once App().mainWindow is set. The tooltip buffers are
 * static and outlast the call that fills them.
 */
#include "shell/window_services.h"

#include <cstdint>

#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "shell/app_globals.h"
#include "shell/pocket_shell.h"
#include "shell/scoped_gdi.h"

namespace {

constexpr int kTooltipCapacity = 40;
constexpr int kMenuBarButtons = 6;

constexpr int kQueryEscSupport = 8;
constexpr int kSetPowerManagement = 6147;
constexpr std::uint32_t kVideoPowerOn = 1;
constexpr std::uint32_t kVideoPowerOff = 4;

// Passed to the driver as raw bytes; length holds the structure's own size, 12.
struct VideoPowerManagement {
  std::uint32_t length;
  std::uint32_t dpmsVersion;
  std::uint32_t powerState;
};

// The tooltips live as long as the program: the menu bar keeps the pointers.
wchar_t g_tooltips[4][kTooltipCapacity];

}  // namespace

HWND CreateMenuBar(HWND window) {
  AppGlobals& app = App();
  pocket::MenuBarInfo info;
  info.hwndParent = window;
  info.nToolBarId = IDR_MENU_BAR;
  info.hInstRes = app.instance;
  info.nBmpId = IDB_MENU_BAR_BUTTONS;
  info.cBmpImages = 4;
  if (!pocket::CreateMenuBar(&info)) return nullptr;

  const int ids[4] = {IDS_TIP_SELECT, IDS_TIP_ZOOM_OUT, IDS_TIP_ZOOM_PREVIOUS, IDS_TIP_DISPLAY_OFF};
  for (int i = 0; i < 4; ++i) LoadStringW(app.instance, ids[i], g_tooltips[i], kTooltipCapacity);
  // The array has one entry per button; the first two buttons get no tooltip, so button 2 shows
  // g_tooltips[0].
  const wchar_t* tips[kMenuBarButtons] = {nullptr,       nullptr,       g_tooltips[0],
                                          g_tooltips[1], g_tooltips[2], g_tooltips[3]};
  SendMessageW(info.hwndMB, kMenuBarSetToolTips, kMenuBarButtons, reinterpret_cast<LPARAM>(tips));
  return info.hwndMB;
}

void CentreWindow(HWND window, HWND reference) {
  RECT w{};
  GetWindowRect(window, &w);
  if (reference == nullptr) reference = GetParent(window);
  if (reference == nullptr) reference = GetDesktopWindow();
  RECT r{};
  GetWindowRect(reference, &r);
  RECT d{};
  GetWindowRect(GetDesktopWindow(), &d);

  const int width = w.right - w.left + 1;
  const int height = w.bottom - w.top + 1;
  // Moves the left edge by the distance between the two centres: a reference from 0 to 240 and a
  // window from 20 to 120 give 120 - 70 + 20 = 70.
  int x = (r.left + r.right) / 2 - (w.left + w.right) / 2 + w.left;
  int y = (r.top + r.bottom) / 2 - (w.top + w.bottom) / 2 + w.top;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // The right and bottom edges are fitted last and win: a window wider than the desktop gets a
  // negative x.
  if (x + width > d.right) x = d.right - width;
  if (y + height > d.bottom) y = d.bottom - height;
  MoveWindow(window, x, y, width, height, TRUE);
}

bool SetDisplayPower(bool on) {
  bool supported = false;
  {
    ScopedGetDC screen(nullptr);
    if (static_cast<HDC>(screen) == nullptr) return false;
    int escape = kSetPowerManagement;
    // Asks first whether the driver knows the power escape; a result of 0 or less selects the
    // fallback below.
    supported = ExtEscape(screen, kQueryEscSupport, sizeof(escape),
                          reinterpret_cast<LPCSTR>(&escape), 0, nullptr) > 0;
    if (supported) {
      VideoPowerManagement power{sizeof(VideoPowerManagement), 1,
                                 on ? kVideoPowerOn : kVideoPowerOff};
      ExtEscape(screen, kSetPowerManagement, sizeof(power), reinterpret_cast<LPCSTR>(&power), 0,
                nullptr);
    }
  }
  if (supported) return true;
  // Desktop drivers lack the escape: ask for the monitor's power state instead.
  HWND window = App().mainWindow;
  if (window == nullptr) return false;
  DefWindowProcW(window, WM_SYSCOMMAND, SC_MONITORPOWER, on ? -1 : 2);
  return true;
}
