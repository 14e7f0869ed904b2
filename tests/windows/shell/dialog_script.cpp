/*
 * Runs a script against a modal dialog that a command opens, and offers helpers for its controls.
 * A polling timer works inside the dialog's message loop and moves through three phases kept in
 * one shared state: searching for the dialog, script running, and waiting for the dialog to close.
 * The state is reset before and after each run, and as there is only one, runs can't be nested.
 */
#include "tests/windows/shell/dialog_script.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kPollMs = 10;
constexpr DWORD kLeftOpenLimitMs = 5000;

struct ScriptState {
  HWND owner = nullptr;
  const std::function<void(HWND)>* script = nullptr;
  HWND dialog = nullptr;
  bool ran = false;
  bool done = false;  // the script has returned
  DWORD doneAt = 0;
};
ScriptState g_state;

// FALSE stops the enumeration at the first match. Without a match the dialog stays null, and the
// next poll searches again.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) == L"#32770" && GetWindow(window, GW_OWNER) == g_state.owner &&
      IsWindowVisible(window)) {
    g_state.dialog = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK OnPoll(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!g_state.ran) {
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, 0);
    if (g_state.dialog == nullptr) return;
    // Set before the script starts: a tick that fires while the script pumps messages finds ran
    // true and done false, and returns without doing anything.
    g_state.ran = true;
    (*g_state.script)(g_state.dialog);  // may pump messages, this timer's too
    g_state.done = true;
    // The limit counts from the script's return, so a long script isn't cut short.
    g_state.doneAt = GetTickCount();
    return;
  }
  if (!g_state.done) return;
  if (!IsWindow(g_state.dialog)) {
    KillTimer(nullptr, timer);
    return;
  }
  if (GetTickCount() - g_state.doneAt > kLeftOpenLimitMs) {
    ADD_FAILURE() << "the script left the dialog open";
    KillTimer(nullptr, timer);
    EndDialog(g_state.dialog, 0);
  }
}

}  // namespace

bool RunDialogScript(HWND owner, UINT command, const std::function<void(HWND)>& script) {
  g_state = ScriptState{};
  g_state.owner = owner;
  g_state.script = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, OnPoll);
  SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  KillTimer(nullptr, timer);
  // Copied out before the reset, which also drops the pointer to the caller's script.
  const bool ran = g_state.ran;
  g_state = ScriptState{};
  return ran;
}

void TypeInto(HWND dialog, int id, const wchar_t* text) {
  SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

// Sent, so the dialog has processed the close message when this returns.
void PressTitleOk(HWND dialog) { SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

bool IsCheckedBox(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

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
    // Checked after the condition, so a condition that becomes true during the last pump still
    // counts.
    if (GetTickCount() - start > timeoutMs) return false;
    PumpFor(kPollMs);
  }
}
