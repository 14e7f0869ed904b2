/*
 * These tests open the About dialog through its menu command and inspect it from inside the
 * callback that the dialog driver runs on the modal loop. One test plays the painting system by
 * sending the colour messages itself and reading the answers. The other measures where the child
 * controls lie. Both callbacks must end by pressing the Done button, because the driver reports
 * success only for a dialog that was closed that way.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "shell/pocket_shell.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"
#include "vortaxa_version.h"

namespace {

using about_dialog = ShellFixture;

// Loaded into the device context before each message, so that a colour left over from the case
// before cannot pass for the dialog's answer.
constexpr COLORREF kUntouched = RGB(0x12, 0x34, 0x56);

}  // namespace

TEST_F(about_dialog, version_in_blue_and_freeware_in_red_on_a_white_dialog) {
  StartProgram();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_ABOUT, [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_ABOUT_VERSION), L"Version " VORTAXA_VERSION_WIDE);
    EXPECT_EQ(ItemText(dialog, IDC_ABOUT_FREEWARE), L"Freeware!");
    HWND name = FindWindowExW(dialog, nullptr, L"Static", L"Vortaxa");
    // A failure here returns from the lambda only. The dialog then stays open until the driver
    // cancels it and returns false, which fails the outer assertion too.
    ASSERT_NE(name, nullptr);

    struct Case {
      HWND control;
      COLORREF text;
    };
    const Case cases[] = {{GetDlgItem(dialog, IDC_ABOUT_VERSION), RGB(0, 0, 255)},
                          {GetDlgItem(dialog, IDC_ABOUT_FREEWARE), RGB(255, 0, 0)},
                          {name, GetSysColor(COLOR_WINDOWTEXT)}};
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      SetTextColor(dc, kUntouched);
      SetBkMode(dc, OPAQUE);
      // The answer comes in two parts: the brush is the return value, while text colour and
      // background mode are changes made to the context passed in.
      const auto brush = reinterpret_cast<HGDIOBJ>(
          SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(c.control)));
      EXPECT_EQ(brush, GetStockObject(WHITE_BRUSH));
      EXPECT_EQ(GetTextColor(dc), c.text);
      EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    }
    // The dialog behind the texts is white as well.
    const auto background = reinterpret_cast<HGDIOBJ>(SendMessageW(
        dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    EXPECT_EQ(background, GetStockObject(WHITE_BRUSH));
    DeleteDC(dc);
    PressDoneButton(dialog);
  }));
}

// Icon and lines sit in the middle of the dialog as it is shown, whatever
// width the template had.
TEST_F(about_dialog, its_content_is_centred_on_the_dialog) {
  StartProgram();
  int checked = 0;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_ABOUT, [&](HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (pocket::IsTopBarControl(child)) continue;
      const RECT rect = pocket::ChildRect(dialog, child);
      SCOPED_TRACE(testing::Message() << "control " << GetDlgCtrlID(child) << " at " << rect.left);
      // One pixel of slack allows for odd widths: in a client area 240 wide, a control from 69 to
      // 170 has its middle at 119.5, not 120.
      EXPECT_NEAR((rect.left + rect.right) / 2.0, client.right / 2.0, 1.0);
      ++checked;
    }
    PressDoneButton(dialog);
  }));
  EXPECT_EQ(checked, 4);  // icon, name, version, "Freeware!"
}
