/*
 * Drives the fractal type dialog as a user would, to check its list, its descriptions and what
 * each way of closing does. Facts about the controls are read inside the callback, while the
 * dialog exists, and many are copied out and compared after it has closed. Accepting a choice
 * destroys the current fractal at once and creates the new one from a posted message, so tests
 * pump until it is there. List positions and type numbers are separate things and must not be
 * mixed.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "tests/windows/shell/dialog_driver.h"
#include "tests/windows/shell/shell_fixture.h"

namespace {

using fractal_type_dialog = ShellFixture;

// Looks an entry up by its exact text, so that tests need not depend on the sort order. Gives -1
// when the name is not in the list.
int IndexOf(HWND dialog, const wchar_t* name) {
  for (int i = 0; i < ListCount(dialog, IDC_TYPE_LIST); ++i) {
    if (ListEntry(dialog, IDC_TYPE_LIST, i) == name) return i;
  }
  return -1;
}

}  // namespace

TEST_F(fractal_type_dialog, opens_sorted_with_the_current_type_and_its_description) {
  StartProgram();
  // Type 6 is Julia, which is neither the first entry nor the type the program starts with, so a
  // default selection would be noticed.
  ASSERT_TRUE(CreateFractalOfType(6, 6));
  std::vector<std::wstring> entries;
  std::wstring selected;
  std::wstring description;
  std::wstring caption;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_TYPE, [&](HWND dialog) {
    caption = Caption(dialog);
    for (int i = 0; i < ListCount(dialog, IDC_TYPE_LIST); ++i) {
      entries.push_back(ListEntry(dialog, IDC_TYPE_LIST, i));
    }
    selected = ListEntry(dialog, IDC_TYPE_LIST, ListSelection(dialog, IDC_TYPE_LIST));
    description = ItemText(dialog, IDC_TYPE_DESCRIPTION);
    Press(dialog, IDCANCEL);
  }));
  EXPECT_EQ(caption, L"Fractal Type");
  // The whole list is compared, so a missing, extra or doubled entry fails as surely as a wrong
  // order.
  const std::vector<std::wstring> sorted = {L"Chip",     L"Gingerbreadman", L"Henon",
                                            L"Hopalong", L"Julia",          L"Mandelbrot",
                                            L"Martin",   L"Quadruptwo",     L"Threeply"};
  EXPECT_EQ(entries, sorted);
  EXPECT_EQ(selected, L"Julia");
  EXPECT_EQ(description, ResourceString(IDS_DESC_JULIA));
  ASSERT_FALSE(description.empty());
}

TEST_F(fractal_type_dialog, the_entry_under_the_cursor_shows_its_description) {
  StartProgram();
  std::wstring henon;
  std::wstring gingerbreadman;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_TYPE, [&](HWND dialog) {
    // Two entries are clicked in turn, to show that the description follows the selection and is
    // not set just once.
    ClickListEntry(dialog, IDC_TYPE_LIST, IndexOf(dialog, L"Henon"));
    henon = ItemText(dialog, IDC_TYPE_DESCRIPTION);
    ClickListEntry(dialog, IDC_TYPE_LIST, IndexOf(dialog, L"Gingerbreadman"));
    gingerbreadman = ItemText(dialog, IDC_TYPE_DESCRIPTION);
    Press(dialog, IDCANCEL);
  }));
  EXPECT_EQ(henon, ResourceString(IDS_DESC_HENON));
  EXPECT_EQ(gingerbreadman, ResourceString(IDS_DESC_GINGERBREADMAN));
}

// Each way of closing, one after the other from the first Mandelbrot: the
// type is chosen by name, never by position (the fifth entry is Julia, 6).
TEST_F(fractal_type_dialog, ok_and_the_done_button_replace_the_fractal) {
  struct Case {
    const char* how;
    int entry;  // list position clicked
    bool done;  // the title-bar button instead of Ok
    int expectedType;
  };
  // Position and type differ in each row: the entry at position 2, Henon, must give type 8.
  // Mistaking one for the other would therefore fail.
  const Case cases[] = {
      {"fifth entry, Ok", 4, false, 6},
      {"Henon, Ok", 2, false, 8},
      {"Chip, done button", 0, true, 4},
      {"Threeply, done button", 8, true, 3},
  };
  StartProgram();
  ASSERT_EQ(Current().typeId, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_TYPE, [&](HWND dialog) {
      ClickListEntry(dialog, IDC_TYPE_LIST, c.entry);
      if (c.done) {
        PressDoneButton(dialog);
      } else {
        Press(dialog, IDOK);
      }
    }));
    EXPECT_EQ(App().currentFractal, nullptr);  // stopped and destroyed; the new one is posted
    ASSERT_TRUE(PumpUntil([] { return App().currentFractal != nullptr; }));
    EXPECT_EQ(Current().typeId, c.expectedType);
    EXPECT_TRUE(Current().running.load() || Current().finished.load());
  }
  // Sent after the last case, Threeply, so the type stored on closing must be 3.
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(ReadDwordSetting(L"Fractal"), std::optional<std::uint32_t>(3));
}

TEST_F(fractal_type_dialog, cancel_keeps_the_fractal_running) {
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(1, 1));
  Fractal* before = App().currentFractal.get();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_TYPE, [&](HWND dialog) {
    ClickListEntry(dialog, IDC_TYPE_LIST, IndexOf(dialog, L"Henon"));
    Press(dialog, IDCANCEL);
  }));
  // Had Cancel asked for a new fractal, it would come from the queue, so that is emptied before
  // the pointers are compared.
  PumpQueued();
  EXPECT_EQ(App().currentFractal.get(), before);
  EXPECT_EQ(Current().typeId, 1);
  EXPECT_TRUE(Current().running.load());  // an orbit runs until stopped
}

TEST_F(fractal_type_dialog, ok_with_nothing_selected_gives_hopalong) {
  // Must come before StartProgram, so that the first fractal created is already a spy.
  UseSpyFractals();  // a fractal whose name is none of the list's
  StartProgram();
  // Starts at 0, a valid position, so that the LB_ERR expected below can only come from the list
  // itself.
  int selection = 0;
  std::wstring description;
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_TYPE, [&](HWND dialog) {
    selection = ListSelection(dialog, IDC_TYPE_LIST);
    description = ItemText(dialog, IDC_TYPE_DESCRIPTION);
    Press(dialog, IDOK);
  }));
  EXPECT_EQ(selection, LB_ERR);
  EXPECT_EQ(description, L"");
  ASSERT_TRUE(PumpUntil([] { return App().currentFractal != nullptr; }));
  EXPECT_EQ(Current().typeId, 1);
}

// Every description's last line can be brought into the box with its
// scroll bar, however many lines the box's width wraps it into.
TEST_F(fractal_type_dialog, every_description_can_be_scrolled_to_its_last_line) {
  StartProgram();
  ASSERT_TRUE(RunCommandWithDialog(Window(), IDM_TYPE, [&](HWND dialog) {
    HWND box = GetDlgItem(dialog, IDC_TYPE_DESCRIPTION);
    RECT area{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    HDC dc = GetDC(box);
    // The box's own font has to be selected first, or the line height would be that of the
    // context's default font.
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    ReleaseDC(box, dc);
    // Whole lines only: an area 100 pixels high with lines of 13 shows 7, and the part of an
    // eighth is not counted.
    const int visibleLines = (area.bottom - area.top) / metrics.tmHeight;
    int longest = 0;
    for (int i = 0; i < ListCount(dialog, IDC_TYPE_LIST); ++i) {
      SCOPED_TRACE(ListEntry(dialog, IDC_TYPE_LIST, i));
      ClickListEntry(dialog, IDC_TYPE_LIST, i);
      const int lines = static_cast<int>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
      longest = std::max(longest, lines);
      // A text that fits needs no scrolling, so the bar is not examined for it.
      if (lines <= visibleLines) continue;
      SCROLLBARINFO bar{};
      // The size must be filled in before the call, which fails without it.
      bar.cbSize = sizeof(bar);
      ASSERT_TRUE(GetScrollBarInfo(box, OBJID_VSCROLL, &bar));
      // The first state entry describes the bar as a whole. Neither bit may be set, or the user
      // could not see or drag it.
      EXPECT_EQ(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
      // What a drag of the thumb to its end does.
      SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
      const auto first = static_cast<int>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
      EXPECT_GE(first + visibleLines, lines);
      SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
    }
    // Without this check the test would pass unnoticed if each text fitted and the scrolling part
    // never ran.
    EXPECT_GT(longest, visibleLines);  // the case the bar is there for
    Press(dialog, IDCANCEL);
  }));
}
