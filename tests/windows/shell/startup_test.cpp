/*
 * Runs the program inside the test process and checks what a start leaves behind: window and menu
 * bar geometry, the single instance, the first fractal, the registry values and the tool buttons.
 * Tests that need stored settings write them before StartProgram, because the start reads them to
 * choose its first fractal. Checks of what is stored come either before WM_CLOSE or after it,
 * since closing writes more values. The two centre_window tests start no program and place bare
 * pop-up windows instead.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "shell/main_window.h"
#include "shell/pocket_shell.h"
#include "shell/startup.h"
#include "shell/window_services.h"
#include "tests/windows/shell/shell_fixture.h"
#include "types/fractal_types.h"

namespace {

// Looks at the top-level windows of the whole desktop, so a copy of the program running beside the
// tests is counted too. The callback captures nothing, as EnumWindows takes a plain function
// pointer; the counter's address travels through the LPARAM.
int CountMainWindows() {
  int count = 0;
  EnumWindows(
      [](HWND window, LPARAM counter) -> BOOL {
        // A longer class name is cut to 63 characters, which still cannot equal the
        // seven-character name sought.
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"Vortaxa") ++*reinterpret_cast<int*>(counter);
        // FALSE would end the enumeration at the first match and hide a second main window.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// A plain pop-up window: no window manager frame, so its rectangle is exact.
HWND Popup(int x, int y, int width, int height) {
  // Without WS_VISIBLE the window stays hidden, yet it has a real rectangle to measure. The caller
  // destroys it.
  return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, x, y, width, height, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

using startup = ShellFixture;

}  // namespace

TEST_F(startup, window_holds_the_screen_above_the_menu_bar) {
  HWND window = StartProgram();
  ASSERT_NE(window, nullptr);
  HWND menuBar = App().menuBar;
  ASSERT_NE(menuBar, nullptr);
  const int barHeight = pocket::MenuBarHeight(menuBar);
  // With a bar of no height, the sums below would also hold for a window that leaves no room for
  // one.
  EXPECT_GT(barHeight, 16);

  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, kScreenWidth);
  EXPECT_EQ(client.bottom, kScreenHeight + barHeight);
  RECT bar{};
  GetWindowRect(menuBar, &bar);
  // The count of 2 converts the rectangle as two points, from screen to client coordinates, so its
  // top can be compared with the picture's height.
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.top, kScreenHeight);
  EXPECT_EQ(bar.bottom, kScreenHeight + barHeight);
  EXPECT_EQ(Current().width, kScreenWidth);
  EXPECT_EQ(Current().height, kScreenHeight);
  EXPECT_EQ(Caption(window), L"Vortaxa");
}

TEST_F(startup, second_start_brings_the_first_forward_and_ends) {
  StartProgram();
  ASSERT_EQ(CountMainWindows(), 1);
  HWND first = App().mainWindow;
  // A refused start makes no fractal to wait for, so InitInstance is called without StartProgram.
  EXPECT_FALSE(InitInstance(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
  EXPECT_EQ(CountMainWindows(), 1);
  // The refused start must also leave the global handle alone, or later commands would go to the
  // wrong window.
  EXPECT_EQ(App().mainWindow, first);
}

TEST_F(startup, stored_type_selects_the_first_fractal) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Type 7 differs from type 5, which a start shows when nothing is stored, so the default cannot
  // pass for the stored choice.
  const DWORD martin = 7;
  RegSetValueExW(key, L"Fractal", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&martin),
                 sizeof(martin));
  RegCloseKey(key);
  StartProgram();
  EXPECT_EQ(Current().typeId, 7);
  EXPECT_EQ(Current().typeName, L"Martin");
}

// Values a careless tool or user may leave in the registry: of the wrong type,
// empty, beyond their size limits, or numbers that draw nothing.
TEST_F(startup, stored_values_of_the_wrong_type_or_size_give_sound_values) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelmor\\Vortaxa", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const auto setText = [&](const wchar_t* name, const std::wstring& text) {
    // The size is in bytes and includes the terminator: "7" takes (1 + 1) * 2 = 4 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  };
  // Half the four bytes of a DWORD, and of binary type as well.
  const BYTE twoBytes[2] = {7, 0};
  const DWORD hugeDelay = 0x80000000u;  // negative as a signed number
  const DWORD martin = 7;
  // Were this text converted to a number, it would select Martin, so type 5 below shows that the
  // value's registry type counts.
  setText(L"Fractal", L"7");
  RegSetValueExW(key, L"AnimZoom", 0, REG_BINARY, twoBytes, sizeof twoBytes);
  RegSetValueExW(key, L"SlideshowDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hugeDelay),
                 sizeof hugeDelay);
  RegSetValueExW(key, L"ImagePath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&martin),
                 sizeof martin);
  setText(L"Palette", std::wstring(300, L'p'));
  // 1e999 is beyond the largest double, about 1.8e308, so this text gives no usable view.
  setText(L"Mandelbrot", L"1e999,-1,1,1,200,0,0,1,1,100");
  setText(L"Alarm", L"");
  RegCloseKey(key);

  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  Fractal& shown = Current();
  EXPECT_EQ(shown.typeId, 5) << "a type number stored as text is no type number";
  EXPECT_EQ(shown.slideshowDelay, 2000);
  EXPECT_EQ(shown.imagePath, L"My Documents\\Vortaxa");
  EXPECT_EQ(shown.palette.colorCount, 255) << "the built-in colours";
  EXPECT_EQ(shown.historyCount, 0);
  MemorySurface surface(kScreenWidth, kScreenHeight);
  NullHost host;
  // A fresh fractal of the same type supplies the expected view, so the test keeps no copy of the
  // default corners.
  FractalPtr reference = CreateFractal(5, surface, host);
  reference->LoadDefaults();
  EXPECT_TRUE(shown.view.Equals(reference->view));

  // What the program writes back is sound, and it writes nothing it did not own.
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  // SendMessageW returns only when the window has handled the close, so the values can be read
  // without pumping messages.
  const std::wstring stored = ReadStringSetting(L"Mandelbrot").value_or(L"");
  EXPECT_TRUE(FractalTypeFor(5).acceptsParameterText(stored))
      << std::string(stored.begin(), stored.end());
  EXPECT_EQ(ReadDwordSetting(L"Fractal"), std::optional<std::uint32_t>(5));
  EXPECT_EQ(ReadDwordSetting(L"SlideshowDelay"), std::optional<std::uint32_t>(2000));
  // The overlong palette name is not used for drawing, yet it stays in the registry as it was.
  EXPECT_EQ(ReadStringSetting(L"Palette"), std::optional<std::wstring>(std::wstring(300, L'p')));
}

// What a start writes before anything stops: the shared options, whatever
// was stored or not; the type's text only at its first stop.
TEST_F(startup, a_start_writes_the_shared_options_and_nothing_else) {
  const std::wstring julia = L"-1.5,-1,0.5,1,77,0.25,-0.5,0,2,33";
  struct Case {
    const char* name;
    const wchar_t* storedText;  // Julia's, with Fractal = 6; none: no type stored
    std::uint32_t storedDelay;  // 0: none stored
    // The complete content of the key, in the key's order, so a value too many fails as surely as
    // a missing one.
    std::vector<std::wstring> after;
  };
  // A text that does not apply still leaves type 6 selected and stays untouched at the start. The
  // delay 0xFFFFFFF0 is -16 as a signed number and is replaced by 2000, while 500 is kept.
  const Case cases[] = {
      {"first start",
       nullptr,
       0,
       {L"Alarm=dword:0", L"AnimZoom=dword:1", L"SlideshowDelay=dword:2000"}},
      {"a text that applies",
       julia.c_str(),
       0,
       {L"Alarm=dword:0", L"AnimZoom=dword:1", L"Fractal=dword:6", L"Julia=sz:" + julia,
        L"SlideshowDelay=dword:2000"}},
      {"a text that does not apply, a delay that is kept",
       L"garbage",
       500,
       {L"Alarm=dword:0", L"AnimZoom=dword:1", L"Fractal=dword:6", L"Julia=sz:garbage",
        L"SlideshowDelay=dword:500"}},
      {"a negative delay",
       nullptr,
       0xFFFFFFF0u,
       {L"Alarm=dword:0", L"AnimZoom=dword:1", L"SlideshowDelay=dword:2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous round stored values when it closed, so each round begins with an empty key.
    ClearSettings();
    if (c.storedText != nullptr) {
      WriteDwordSetting(L"Fractal", 6);
      WriteStringSetting(L"Julia", c.storedText);
    }
    if (c.storedDelay != 0) WriteDwordSetting(L"SlideshowDelay", c.storedDelay);
    StartProgram();
    EXPECT_EQ(Current().typeId, c.storedText != nullptr ? 6 : 5);
    EXPECT_EQ(StoredValues(), c.after);
    SendMessageW(Window(), WM_CLOSE, 0, 0);
    // The next round's start would be refused while this main window exists.
    ASSERT_TRUE(PumpUntil([this] { return Window() == nullptr; }));
    PumpQueued();
  }
}

TEST_F(startup, tool_buttons_send_their_commands_and_show_their_tooltips) {
  // The spy notes the zoom factor instead of zooming, and it has to be chosen before the start
  // creates the first fractal.
  UseSpyFractals();
  StartProgram();
  HWND menuBar = App().menuBar;
  HWND toolbar = GetWindow(menuBar, GW_CHILD);
  ASSERT_NE(toolbar, nullptr);

  struct Case {
    UINT command;
    const wchar_t* tooltip;
  };
  const Case cases[] = {{IDM_SELECT_ZOOM, L"Select zoom area"},
                        {IDM_ZOOM_OUT, L"Zoom out"},
                        {IDM_ZOOM_PREVIOUS, L"Zoom previous"},
                        {IDM_DISPLAY_OFF, L"Turn off the display"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // This is the request a tooltip control sends when it needs its text, so no mouse has to
    // hover. The record starts zeroed, and a handler that gives no answer leaves lpszText null.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = toolbar;
    info.hdr.idFrom = c.command;
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(menuBar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, c.tooltip);
  }

  // A click on "Zoom out" reaches the window as its command.
  RECT button{};
  ASSERT_TRUE(pocket::MenuBarButtonRect(menuBar, IDM_ZOOM_OUT, &button));
  // The button's rectangle is in the main window's client coordinates, while mouse messages to the
  // toolbar need the toolbar's own.
  MapWindowPoints(Window(), toolbar, reinterpret_cast<POINT*>(&button), 2);
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(toolbar, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(PumpUntil([&] { return !Spy().zoomFactors.empty(); }));
  // Comparing the whole list also catches a click that sends its command twice.
  EXPECT_EQ(Spy().zoomFactors, std::vector<double>{0.6});
}

TEST_F(startup, display_power_without_the_driver_escape) {
  HDC screen = GetDC(nullptr);
  int escape = 6147;  // SETPOWERMANAGEMENT
  const bool driverHasEscape =
      ExtEscape(screen, 8, sizeof(escape), reinterpret_cast<LPCSTR>(&escape), 0, nullptr) > 0;
  // GTEST_SKIP returns from the test, so the device context is released before it.
  ReleaseDC(nullptr, screen);
  if (driverHasEscape) GTEST_SKIP() << "this display driver switches the screen off itself";
  // Without a window there is nothing to ask in place of the escape.
  EXPECT_FALSE(SetDisplayPower(false));
  StartProgram();
  EXPECT_TRUE(SetDisplayPower(false));
  EXPECT_TRUE(SetDisplayPower(true));
}

TEST(centre_window, over_a_reference) {
  struct Case {
    RECT window;
    RECT reference;
    RECT expected;  // left, top, width, height
  };
  // Half the spare room goes on each side: (240 - 100) / 2 = 70 and (320 - 50) / 2 = 135. In the
  // last case the reference's own corner at 100,100 is added, giving 170,235. In the second, (240
  // - 300) / 2 = -30 is raised to 0. Sizes come out one pixel larger each way.
  const Case cases[] = {
      // The worked example: 100x50 over 240x320 at the origin.
      {{0, 0, 100, 50}, {0, 0, 240, 320}, {70, 135, 101, 51}},
      // Larger than the reference: held at the origin, never above or left of it.
      {{0, 0, 300, 400}, {0, 0, 240, 320}, {0, 0, 301, 401}},
      {{500, 300, 600, 350}, {100, 100, 340, 420}, {170, 235, 101, 51}},
  };
  for (const Case& c : cases) {
    HWND reference = Popup(c.reference.left, c.reference.top, c.reference.right - c.reference.left,
                           c.reference.bottom - c.reference.top);
    HWND window = Popup(c.window.left, c.window.top, c.window.right - c.window.left,
                        c.window.bottom - c.window.top);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(window, nullptr);
    CentreWindow(window, reference);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, c.expected.left);
    EXPECT_EQ(placed.top, c.expected.top);
    EXPECT_EQ(placed.right - placed.left, c.expected.right);
    EXPECT_EQ(placed.bottom - placed.top, c.expected.bottom);
    DestroyWindow(window);
    DestroyWindow(reference);
  }
}

TEST(centre_window, keeps_inside_the_desktop) {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  HWND window = Popup(desktop.right - 50, desktop.bottom - 20, 100, 40);
  ASSERT_NE(window, nullptr);
  // A reference partly below and right of the screen would centre it off-screen.
  HWND reference = Popup(desktop.right - 60, desktop.bottom - 30, 60, 60);
  // On a 1920x1080 desktop the reference starts at 1860,1050. Centring would put the window at
  // about 1840,1060, so its right edge near 1940 and its bottom near 1100 would both lie outside.
  CentreWindow(window, reference);
  RECT placed{};
  GetWindowRect(window, &placed);
  // Equality, not just a limit: the window moves back until it touches the edge and no further.
  EXPECT_EQ(placed.right, desktop.right);
  EXPECT_EQ(placed.bottom, desktop.bottom);
  DestroyWindow(window);
  DestroyWindow(reference);
}
