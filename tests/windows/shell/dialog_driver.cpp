/*
 * Sends a command that opens a modal dialog, hands the dialog to a callback, and offers helpers
 * that read and work its controls. A thread timer set before the blocking send fires inside the
 * dialog's own message loop, where it looks for the dialog and runs the callback once. The timer
 * procedure receives no context argument, so it reaches the state of the run through one global
 * pointer, which is set only while the command is being handled.
 */
#include "tests/windows/shell/dialog_driver.h"

#include <vector>

namespace {

constexpr UINT kPollMs = 20;
constexpr DWORD kCloseTimeoutMs = 10000;

struct DriverState {
  HWND owner = nullptr;
  const std::function<void(HWND)>* user = nullptr;
  HWND dialog = nullptr;
  bool ran = false;
  DWORD ranAt = 0;
  bool forced = false;
};
DriverState* g_driver = nullptr;

HWND ShownDialogOf(HWND owner) {
  HWND window = nullptr;
  // Passing the previous hit back in continues the search behind it, so other top-level dialogs of
  // this class are skipped until one has the right owner.
  while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
    if (GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

void CALLBACK OnDriverTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_driver == nullptr) return;
  DriverState& state = *g_driver;
  if (!state.ran) {
    state.dialog = ShownDialogOf(state.owner);
    if (state.dialog == nullptr) return;
    // Set before the callback, because a callback that pumps messages lets this timer fire again
    // inside it. The nested tick then takes the other branch instead of starting the callback a
    // second time.
    state.ran = true;
    // The limit counts from here, callback time included. The unsigned difference survives the
    // wrap of the tick count: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
    state.ranAt = GetTickCount();
    (*state.user)(state.dialog);
  } else if (IsWindow(state.dialog) && GetTickCount() - state.ranAt > kCloseTimeoutMs) {
    // Makes the run report false although the callback ran. Ending the dialog lets its modal loop
    // finish, so the blocked command can return.
    state.forced = true;
    EndDialog(state.dialog, IDCANCEL);
  }
}

void ClickAt(HWND control, int x, int y) {
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::wstring TextOf(HWND control, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = SendMessageW(control, lengthMessage, static_cast<WPARAM>(index), 0);
  // LB_ERR and CB_ERR are both -1, so a bad index gives this marker, which can be told from an
  // entry with empty text.
  if (length < 0) return L"<none>";
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
  SendMessageW(control, textMessage, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

}  // namespace

bool RunCommandWithDialog(HWND owner, UINT command, const std::function<void(HWND)>& user) {
  DriverState state;
  state.owner = owner;
  state.user = &user;
  // Points into this stack frame, which holds because the send below returns only after the
  // command has been handled.
  g_driver = &state;
  const UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, OnDriverTimer);
  SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  KillTimer(nullptr, timer);
  // A tick already queued can still be dispatched after KillTimer; the null pointer makes it
  // return at once.
  g_driver = nullptr;
  return state.ran && !state.forced;
}

std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1);
  GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
  return text.data();
}

bool ItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

bool ItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void TypeInto(HWND dialog, int id, const std::wstring& text) {
  SetFocus(GetDlgItem(dialog, id));
  SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Press(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

// Posted, so it returns before the dialog handles the close, unlike Press, which sends its click.
void PressDoneButton(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

void ClickListEntry(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  // Scrolls first, so that the rectangle read next lies in the visible part of the list and the
  // click lands on the entry.
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  RECT entry{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&entry));
  ClickAt(list, (entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
}

std::wstring ListEntry(HWND dialog, int id, int index) {
  return TextOf(GetDlgItem(dialog, id), LB_GETTEXTLEN, LB_GETTEXT, index);
}

int ListCount(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, LB_GETCOUNT, 0, 0));
}

int ListSelection(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0));
}

void ChooseComboEntry(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL sends no notification to the parent, so CBN_SELCHANGE has to be sent by hand.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

std::wstring ComboEntry(HWND dialog, int id, int index) {
  return TextOf(GetDlgItem(dialog, id), CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

int ComboSelection(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void ClickArrow(HWND dialog, int id, bool up) {
  HWND arrows = GetDlgItem(dialog, id);
  RECT area{};
  GetClientRect(arrows, &area);
  // The middle of the upper or lower half: a height of 20 gives 5 or 15.
  const int y = up ? area.bottom / 4 : area.bottom * 3 / 4;
  ClickAt(arrows, area.right / 2, y);
}

void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

bool PumpUntilTrue(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    // Tested after the condition, so even a timeout of 0 checks the condition once.
    if (GetTickCount() - start > timeoutMs) return false;
    PumpFor(kPollMs);
  }
}
