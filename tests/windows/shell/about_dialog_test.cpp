/*
 * Opens the About dialog by its menu command, checks its texts, and asks it how it would paint
 * three of its labels. The question is a WM_CTLCOLORSTATIC message with a memory device context,
 * whose colours are then read back, so nothing on the screen is examined. All checks run in the
 * callback while the dialog is open, and the callback ends by pressing Done.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"
#include "vortaxa_version.h"

namespace {

using about_dialog = ShellFixture;

// Differs from both expected colours, so a text colour that was never set can not pass for one.
constexpr COLORREF kUntouched = RGB(0x12, 0x34, 0x56);

}  // namespace

TEST_F(about_dialog, version_in_blue_and_freeware_in_red_on_white) {
  StartProgram();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_ABOUT, [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_ABOUT_VERSION), L"Version " VORTAXA_VERSION_WIDE);
    EXPECT_EQ(ItemText(dialog, IDC_ABOUT_FREEWARE), L"Freeware!");
    HWND name = FindWindowExW(dialog, nullptr, L"Static", L"Vortaxa");
    ASSERT_NE(name, nullptr);

    struct Case {
      HWND control;
      bool coloured;
      COLORREF text;
    };
    const Case cases[] = {{GetDlgItem(dialog, IDC_ABOUT_VERSION), true, RGB(0, 0, 255)},
                          {GetDlgItem(dialog, IDC_ABOUT_FREEWARE), true, RGB(255, 0, 0)},
                          {name, false, 0}};
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      // The context is shared by the cases, so the colours set for one label must not carry over
      // to the next.
      SetTextColor(dc, kUntouched);
      SetBkMode(dc, OPAQUE);
      // For this message the dialog returns the background brush itself.
      const auto brush = reinterpret_cast<HGDIOBJ>(
          SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(c.control)));
      if (c.coloured) {
        EXPECT_EQ(brush, GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(GetTextColor(dc), c.text);
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
      } else {
        EXPECT_NE(brush, GetStockObject(WHITE_BRUSH));  // the system's colours
        EXPECT_NE(GetTextColor(dc), RGB(0, 0, 255));
        EXPECT_NE(GetTextColor(dc), RGB(255, 0, 0));
      }
    }
    DeleteDC(dc);
    PressDoneButton(dialog);
  }));
}
