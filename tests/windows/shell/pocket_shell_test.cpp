#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "shell/pocket_shell.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

using pocket_shell = ShellFixture;

// Carries the measured rectangle out of the dialog procedure; by the time the modal call returns,
// the window no longer exists.
RECT g_dialogRect{};

INT_PTR CALLBACK FullScreenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    pocket::InitDialogInfo info;
    info.hDlg = dialog;
    info.dwFlags = pocket::kDoneButton | pocket::kSizeFullScreen | pocket::kSipDown;
    pocket::InitDialog(&info);
    // Measured after InitDialog, which does the resizing, and before the posted close message can
    // be handled.
    GetWindowRect(dialog, &g_dialogRect);
    // The user presses the title-bar button.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  // Both buttons end the dialog with their own id. A result of IDOK thus shows that the title-bar
  // button was turned into OK and not into the usual Cancel.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// A small dialog template in memory: caption, no controls.
std::vector<WORD> DialogTemplate() {
  // Zero filling also sets the number of controls to 0. The style has no DS_SETFONT, so no font
  // data may follow the title.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  header->cx = 80;
  header->cy = 40;
  words.insert(words.end(), {0, 0});  // no menu, default class
  for (const wchar_t* c = L"Test"; *c != L'\0'; ++c) words.push_back(static_cast<WORD>(*c));
  // Ends the title string, which is the last part of this template.
  words.push_back(0);
  return words;
}

// The same with one static text at x, y (dialog units), 40 x 10.
std::vector<WORD> DialogTemplateWithText(short x, short y) {
  std::vector<WORD> words = DialogTemplate();
  reinterpret_cast<DLGTEMPLATE*>(words.data())->cdit = 1;
  if (words.size() % 2 != 0) words.push_back(0);  // items start on a DWORD
  DLGITEMTEMPLATE item{};
  item.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
  item.x = x;
  item.y = y;
  item.cx = 40;
  item.cy = 10;
  item.id = 100;
  const auto* itemWords = reinterpret_cast<const WORD*>(&item);
  words.insert(words.end(), itemWords, itemWords + sizeof(item) / sizeof(WORD));
  words.insert(words.end(), {0xFFFF, 0x0082, L'x', 0, 0});  // Static, "x", no data
  return words;
}

INT_PTR CALLBACK ClosingFullScreenDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  pocket::InitDialogInfo info;
  info.hDlg = dialog;
  info.dwFlags = pocket::kDoneButton | pocket::kSizeFullScreen | pocket::kSipDown;
  pocket::InitDialog(&info);
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT text = pocket::ChildRect(dialog, GetDlgItem(dialog, 100));
  EXPECT_LE(text.right, client.right);
  EXPECT_LE(text.bottom, client.bottom);
  EndDialog(dialog, IDOK);
  return TRUE;
}

}  // namespace

// Controls beyond the screen area (a template for a larger font) stay inside
// the dialog, which grows past the area for them.
TEST_F(pocket_shell, full_screen_dialog_grows_to_hold_its_controls) {
  StartProgram();
  for (const POINT at : {POINT{160, 20}, POINT{10, 180}, POINT{160, 180}}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    const std::vector<WORD> dialog =
        DialogTemplateWithText(static_cast<short>(at.x), static_cast<short>(at.y));
    EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                      reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), Window(),
                                      ClosingFullScreenDialogProc, 0),
              IDOK);
  }
}

TEST_F(pocket_shell, full_screen_dialog_covers_the_screen_and_its_caption_button_sends_ok) {
  StartProgram();
  const std::vector<WORD> dialog = DialogTemplate();
  const INT_PTR result = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), Window(),
      FullScreenDialogProc, 0);
  EXPECT_EQ(result, IDOK);

  RECT screen{0, 0, kScreenWidth, kScreenHeight};
  // The program's client area is converted to desktop coordinates as two corner points, since the
  // dialog's window rectangle is in desktop coordinates too.
  MapWindowPoints(Window(), HWND_DESKTOP, reinterpret_cast<POINT*>(&screen), 2);
  EXPECT_EQ(g_dialogRect.left, screen.left);
  EXPECT_EQ(g_dialogRect.top, screen.top);
  EXPECT_EQ(g_dialogRect.right, screen.right);
  EXPECT_EQ(g_dialogRect.bottom, screen.bottom);
}

TEST_F(pocket_shell, navigation_bar_text_is_the_caption) {
  StartProgram();
  EXPECT_TRUE(pocket::SetNavBarText(Window(), L"Mandelbrot007"));
  EXPECT_EQ(Caption(Window()), L"Mandelbrot007");
  // A null text restores the program's own name.
  EXPECT_TRUE(pocket::SetNavBarText(Window(), nullptr));
  EXPECT_EQ(Caption(Window()), L"Vortaxa");
}

// Needs a parent window but not the program, hence a plain test. Without a matching description
// the call must fail and leave the bar's handle null, and a null bar has a height of 0.
TEST(menu_bar, needs_its_description) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  pocket::MenuBarInfo info;
  info.hwndParent = parent;
  info.hInstRes = GetModuleHandleW(nullptr);
  info.nToolBarId = 4711;  // no such description
  EXPECT_FALSE(pocket::CreateMenuBar(&info));
  EXPECT_EQ(info.hwndMB, nullptr);
  EXPECT_EQ(pocket::MenuBarHeight(nullptr), 0);
  DestroyWindow(parent);
}

// The program's own OK of the dialogs that have no Ok of their template: in
// the top bar with the dialog's title, above the dialog's controls, reachable
// by Tab, and a click on it is the dialog's OK. No caption is left for a
// window manager to decorate or to leave undecorated.
TEST_F(pocket_shell, the_top_bar_ok_closes_each_dialog_by_a_click) {
  StartProgram();
  const bool alarmBefore = Current().alarm;
  struct Case {
    UINT command;
    const wchar_t* title;
  };
  const Case cases[] = {
      {IDM_OPTIONS, L"Options"}, {IDM_STATISTICS, L"Statistics"}, {IDM_ABOUT, L"About"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.title)));
    bool pressed = false;
    EXPECT_TRUE(RunCommandWithDialog(Window(), c.command, [&](HWND dialog) {
      EXPECT_NE(GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
      EXPECT_EQ(ItemText(dialog, IDC_TOP_BAR_TITLE), c.title);
      HWND ok = GetDlgItem(dialog, IDC_TOP_BAR_OK);
      ASSERT_NE(ok, nullptr);
      EXPECT_TRUE(IsWindowVisible(ok));
      EXPECT_NE(GetWindowLongPtrW(ok, GWL_STYLE) & WS_TABSTOP, 0);
      EXPECT_EQ(ItemText(dialog, IDC_TOP_BAR_OK), L"OK");
      RECT client{};
      GetClientRect(dialog, &client);
      const RECT okRect = pocket::ChildRect(dialog, ok);
      EXPECT_GE(okRect.top, 0);
      EXPECT_LE(okRect.right, client.right);
      EXPECT_GT(okRect.left, client.right / 2);  // at the right, as the handheld's
      for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
           child = GetWindow(child, GW_HWNDNEXT)) {
        if (pocket::IsTopBarControl(child)) continue;
        EXPECT_GE(pocket::ChildRect(dialog, child).top, okRect.bottom)
            << "control " << GetDlgCtrlID(child);
      }
      if (c.command == IDM_OPTIONS) Press(dialog, IDC_OPTIONS_ALARM);
      Press(dialog, IDC_TOP_BAR_OK);
      pressed = true;
    }));
    EXPECT_TRUE(pressed);
  }
  EXPECT_EQ(Current().alarm, !alarmBefore);  // the options took it as OK, not as Cancel
}
