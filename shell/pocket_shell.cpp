/*
 * Builds a toolbar docked at the bottom of an owner window, and a bar with title and OK button
 * across the top of a dialog. CreateMenuBar turns a resource description into a heap-allocated
 * state that hangs on the bar window, and leaves the bar's handle as a property on the owner. The
 * bar's procedure and helpers reach the state through the window; InitDialog uses the property to
 * size a dialog to the area above the bar. InitDialog sizes, adds the top bar, then grows, since
 * each step measures what the one before left.
 */
#include "shell/pocket_shell.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "resources/string_ids.h"

namespace pocket {
namespace {

constexpr wchar_t kMenuBarClass[] = L"VortaxaMenuBar";
constexpr wchar_t kMenuBarProperty[] = L"VortaxaMenuBarWindow";
constexpr UINT_PTR kDoneButtonSubclassId = 1;
constexpr int kImageSize = 16;
constexpr WORD kNoImage = 0xFFFE;  // I_IMAGENONE of the description
constexpr int kButtonWords = 7;

// One button of the description: image is an index into the toolbar's bitmap or kNoImage, caption
// a string id or 0 for none, submenu the zero-based position of its popup in the bar's menu.
struct MenuBarButton {
  WORD image;
  WORD command;
  WORD state;
  WORD style;
  WORD caption;
  WORD submenu;
};

// State of one menu bar, owned by its window.
struct MenuBarState {
  HWND owner = nullptr;
  HWND toolbar = nullptr;
  // Attached to no window, so WM_NCDESTROY has to destroy it. Null when the menu resource fails to
  // load; drop-down buttons then open nothing.
  HMENU menu = nullptr;
  // Filled before the bar window exists and not changed afterwards, so pointers from ButtonFor
  // stay valid as long as the state does.
  std::vector<MenuBarButton> buttons;
  std::vector<std::wstring> captions;    // kept alive for the toolbar
  std::vector<const wchar_t*> tooltips;  // one per button, not owned
};

// Null until CreateMenuBar has stored the pointer, and again once WM_NCDESTROY has cleared it. The
// window must be a menu bar, or its user data would be misread.
MenuBarState* StateOf(HWND menuBar) {
  return reinterpret_cast<MenuBarState*>(GetWindowLongPtrW(menuBar, GWLP_USERDATA));
}

// Reads the description: menu id, count, then seven words a button. False when
// the resource is missing or shorter than its count says.
bool ReadDescription(HINSTANCE instance, UINT id, WORD* menuId,
                     std::vector<MenuBarButton>* buttons) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
  if (bytes == nullptr || size < 4) return false;
  auto word = [bytes](std::size_t index) {
    return static_cast<WORD>(bytes[2 * index] | (bytes[2 * index + 1] << 8));  // little-endian
  };
  *menuId = word(0);
  const std::size_t count = word(1);
  // A description of 5 buttons needs 2 * (2 + 5 * 7) = 74 bytes. Checking before the loop keeps
  // every read inside the resource.
  if (size < 2 * (2 + count * kButtonWords)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    // Button 0 starts at word 2, button 1 at word 9. Word at + 5 is passed over; submenu is the
    // last of the seven.
    const std::size_t at = 2 + i * kButtonWords;
    buttons->push_back(MenuBarButton{word(at), word(at + 1), word(at + 2), word(at + 3),
                                     word(at + 4), word(at + 6)});
  }
  return true;
}

const MenuBarButton* ButtonFor(const MenuBarState& state, UINT command) {
  for (const MenuBarButton& button : state.buttons) {
    if (button.command == command) return &button;
  }
  return nullptr;
}

// Runs inside the toolbar's notification and returns only when the popup has closed. The notice
// names the button by command, and ButtonFor leads from there to the popup's position.
LRESULT OpenDropDown(HWND menuBar, const NMTOOLBARW& notice) {
  MenuBarState* state = StateOf(menuBar);
  const MenuBarButton* button =
      state != nullptr ? ButtonFor(*state, static_cast<UINT>(notice.iItem)) : nullptr;
  if (button == nullptr || state->menu == nullptr) return TBDDRET_NODEFAULT;
  HMENU popup = GetSubMenu(state->menu, button->submenu);
  if (popup == nullptr) return TBDDRET_NODEFAULT;
  RECT rect{};
  SendMessageW(state->toolbar, TB_GETRECT, button->command, reinterpret_cast<LPARAM>(&rect));
  MapWindowPoints(state->toolbar, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
  // The menu opens upwards from the bar, as on the handheld; the command goes
  // to the owner through its message queue.
  TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_LEFTBUTTON, rect.left, rect.top,
                   state->owner, nullptr);
  return TBDDRET_DEFAULT;
}

LRESULT OnMenuBarNotify(HWND menuBar, const NMHDR& header) {
  MenuBarState* state = StateOf(menuBar);
  if (state == nullptr) return 0;
  if (header.code == TBN_DROPDOWN) {
    return OpenDropDown(menuBar, reinterpret_cast<const NMTOOLBARW&>(header));
  }
  // The tooltip names its button by command and gets the text of the same index, as a pointer
  // without a copy. The strings must therefore outlive their use by the bar. A null entry or a
  // short list leaves the text untouched.
  if (header.code == TTN_GETDISPINFOW) {
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    for (std::size_t i = 0; i < state->buttons.size() && i < state->tooltips.size(); ++i) {
      if (state->buttons[i].command == info.hdr.idFrom && state->tooltips[i] != nullptr) {
        info.lpszText = const_cast<wchar_t*>(state->tooltips[i]);
      }
    }
  }
  return 0;
}

// The toolbar reports to its parent, so button clicks and drop-downs arrive here first. Commands
// chosen in a popup go straight to the owner instead.
LRESULT CALLBACK MenuBarProc(HWND menuBar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      return OnMenuBarNotify(menuBar, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: {
      // Tool buttons: their command goes to the window that owns the bar.
      MenuBarState* state = StateOf(menuBar);
      if (state != nullptr) {
        SendMessageW(state->owner, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(menuBar));
      }
      return 0;
    }
    case kMenuBarSetToolTips: {
      MenuBarState* state = StateOf(menuBar);
      const auto* texts = reinterpret_cast<const wchar_t* const*>(lParam);
      if (state == nullptr || texts == nullptr) return FALSE;
      // wParam is the number of texts, in button order. The array of pointers is copied, the
      // strings are not.
      state->tooltips.assign(texts, texts + wParam);
      return TRUE;
    }
    // The one place where an attached state is freed. The user data is cleared first, so that
    // StateOf cannot return a deleted state.
    case WM_NCDESTROY: {
      MenuBarState* state = StateOf(menuBar);
      SetWindowLongPtrW(menuBar, GWLP_USERDATA, 0);
      if (state != nullptr) {
        if (state->menu != nullptr) DestroyMenu(state->menu);
        // A surviving owner must not keep the handle of a destroyed bar, as InitDialog would go on
        // using it.
        if (state->owner != nullptr && IsWindow(state->owner)) {
          RemovePropW(state->owner, kMenuBarProperty);
        }
        delete state;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(menuBar, message, wParam, lParam);
}

// Registering the same class name twice fails, so a class left from an earlier bar counts as
// success.
bool RegisterMenuBarClass(HINSTANCE instance) {
  WNDCLASSW existing{};
  if (GetClassInfoW(instance, kMenuBarClass, &existing)) return true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = MenuBarProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMenuBarClass;
  return RegisterClassW(&wc) != 0;
}

HWND CreateToolbar(HWND menuBar, HINSTANCE instance, const MenuBarInfo& info, MenuBarState* state) {
  // The CCS styles stop the control from sizing and placing itself, which is left to DockMenuBar.
  HWND toolbar =
      CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                          CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                      0, 0, 0, 0, menuBar, nullptr, instance, nullptr);
  if (toolbar == nullptr) return nullptr;
  // The structure size must be set before buttons are added, and the image size before bitmaps
  // are.
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(kImageSize, kImageSize));
  if (info.nBmpId != 0) {
    int images = info.cBmpImages;
    if (images <= 0) {
      // As many images as the bitmap holds; the handheld's count is not needed.
      images = 0;
      // Takes the highest index in use plus one: images 0, 3 and 1 give 4. kNoImage must be left
      // out, as it would give 65535.
      for (const MenuBarButton& button : state->buttons) {
        if (button.image != kNoImage && button.image + 1 > images) images = button.image + 1;
      }
    }
    TBADDBITMAP bitmap{info.hInstRes, static_cast<UINT_PTR>(info.nBmpId)};
    SendMessageW(toolbar, TB_ADDBITMAP, static_cast<WPARAM>(images),
                 reinterpret_cast<LPARAM>(&bitmap));
  }
  std::vector<TBBUTTON> buttons;
  // The toolbar is given raw pointers into these strings. Without the reserve, a growing vector
  // could move them and leave the earlier pointers dangling.
  state->captions.reserve(state->buttons.size());
  for (const MenuBarButton& button : state->buttons) {
    TBBUTTON tb{};
    // kNoImage is an unsigned word, 65534, while the toolbar expects I_IMAGENONE, which is -2.
    tb.iBitmap = button.image == kNoImage ? I_IMAGENONE : button.image;
    tb.idCommand = button.command;
    tb.fsState = static_cast<BYTE>(button.state);
    tb.fsStyle = static_cast<BYTE>(button.style);
    tb.iString = -1;
    if (button.caption != 0) {
      wchar_t text[80] = {};
      LoadStringW(info.hInstRes, button.caption, text, 80);
      state->captions.emplace_back(text);
      tb.iString = reinterpret_cast<INT_PTR>(state->captions.back().c_str());
    }
    buttons.push_back(tb);
  }
  SendMessageW(toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
  return toolbar;
}

// The top bar, in dialog units of the dialog's own font so that it grows
// with the texts: the OK button, its margin, and the gap left between the
// bar's line and the dialog's controls.
constexpr int kOkWidthDlu = 24;
constexpr int kOkHeightDlu = 11;
constexpr int kBarMarginDlu = 1;
constexpr int kBarGapDlu = 2;
constexpr int kLineHeight = 2;  // an etched line, in pixels

struct TopBarMetrics {
  int okWidth;
  int okHeight;
  int margin;
  int gap;
  int lineTop() const { return okHeight + 2 * margin; }
  int bottom() const { return lineTop() + kLineHeight; }
};

// Horizontal and vertical units scale differently: margin is an x measure, gap a y measure. With
// base units of 8 by 16 pixels the button is 24 * 8 / 4 = 48 by 11 * 16 / 8 = 22, margin 2 and gap
// 4, so lineTop is 26 and bottom 28.
TopBarMetrics MeasureTopBar(HWND dialog) {
  RECT ok{0, 0, kOkWidthDlu, kOkHeightDlu};
  RECT space{0, 0, kBarMarginDlu, kBarGapDlu};
  MapDialogRect(dialog, &ok);
  MapDialogRect(dialog, &space);
  return TopBarMetrics{ok.right, ok.bottom, space.right, space.bottom};
}

// Anchors the button to the right edge and gives the title the rest. At a client width of 240,
// margin 2 and button width 48, the button starts at 190 and the title runs from 4 to 188.
void LayoutTopBar(HWND dialog) {
  HWND ok = GetDlgItem(dialog, IDC_TOP_BAR_OK);
  // WM_SIZE can arrive before the bar's controls exist, for instance while DropCaption resizes the
  // dialog.
  if (ok == nullptr) return;
  const TopBarMetrics bar = MeasureTopBar(dialog);
  RECT client{};
  GetClientRect(dialog, &client);
  const int okLeft = client.right - bar.margin - bar.okWidth;
  MoveWindow(GetDlgItem(dialog, IDC_TOP_BAR_TITLE), 2 * bar.margin, bar.margin,
             okLeft - 3 * bar.margin, bar.okHeight, TRUE);
  MoveWindow(ok, okLeft, bar.margin, bar.okWidth, bar.okHeight, TRUE);
  MoveWindow(GetDlgItem(dialog, IDC_TOP_BAR_LINE), 0, bar.lineTop(), client.right, kLineHeight,
             TRUE);
}

// The OK button of the top bar reaches the dialog as IDOK; the close box, where
// a window manager draws one, too.
LRESULT CALLBACK DoneButtonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  // The system uses the low four bits of a WM_SYSCOMMAND, so they are masked off. Default dialog
  // handling would turn WM_CLOSE into IDCANCEL; an IDCANCEL from the Escape key still passes
  // unchanged.
  if ((message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) || message == WM_CLOSE) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
  }
  // The dialog's own procedure does not see this id: a click is rewritten to IDOK and other
  // notifications are swallowed.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_TOP_BAR_OK) {
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    return DefSubclassProc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), lParam);
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, DoneButtonProc, kDoneButtonSubclassId);
  const LRESULT result = DefSubclassProc(dialog, message, wParam, lParam);
  // Comes after the dialog's own resize handling, so that the bar's placement is the final one.
  if (message == WM_SIZE) LayoutTopBar(dialog);
  return result;
}

// The dialog's own controls move down below the bar, keeping their distances.
void MakeRoomForTopBar(HWND dialog, int barBottom) {
  int top = INT_MAX;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    top = std::min(top, static_cast<int>(ChildRect(dialog, child).top));
  }
  if (top == INT_MAX || top >= barBottom) return;
  const int shift = barBottom - top;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT rect = ChildRect(dialog, child);
    SetWindowPos(child, nullptr, rect.left, rect.top + shift, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The control starts without a size; LayoutTopBar places it by id. Controls created outside the
// template do not get the dialog's font by themselves, so it is set here.
void AddTopBarControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style,
                      int id) {
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
  HWND control =
      CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
}

// The caption goes, so that no window manager decorates the dialog and no
// frame of its reaches over the owner's menu bar; a thin border stays. A
// dialog that keeps its own size keeps its client area.
void DropCaption(HWND dialog, bool keepClientSize) {
  RECT client{};
  GetClientRect(dialog, &client);
  // A caption needs both WS_BORDER and WS_DLGFRAME, so clearing the second removes it while the
  // border stays.
  const auto style = static_cast<DWORD>((GetWindowLongPtrW(dialog, GWL_STYLE) & ~WS_DLGFRAME) |
                                        WS_BORDER | WS_SYSMENU);
  const auto exStyle =
      static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & ~WS_EX_DLGMODALFRAME);
  SetWindowLongPtrW(dialog, GWL_STYLE, style);
  SetWindowLongPtrW(dialog, GWL_EXSTYLE, exStyle);
  // SWP_FRAMECHANGED makes Windows apply the new frame styles. With SWP_NOSIZE the size computed
  // below is ignored and the outer size stays.
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  if (!keepClientSize) flags |= SWP_NOSIZE;
  AdjustWindowRectEx(&client, style, FALSE, exStyle);
  SetWindowPos(dialog, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               flags);
}

// A screen area smaller than the template's controls need (a larger font, a
// higher resolution) does not cut them: the dialog grows past it instead,
// keeping the template's margin at the right and the bottom.
void GrowToHoldControls(HWND dialog) {
  const TopBarMetrics bar = MeasureTopBar(dialog);
  LONG right = 0;
  LONG bottom = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // The bar's line spans the client width, so counting it would demand another gap on every
    // call.
    if (IsTopBarControl(child)) continue;
    const RECT rect = ChildRect(dialog, child);
    right = std::max(right, rect.right + bar.gap);
    bottom = std::max(bottom, rect.bottom + bar.gap);
  }
  RECT client{};
  GetClientRect(dialog, &client);
  if (right <= client.right && bottom <= client.bottom) return;
  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0,
               window.right - window.left + std::max(0L, right - client.right),
               window.bottom - window.top + std::max(0L, bottom - client.bottom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The title and the OK button of the handheld's title bar, drawn by the
// program itself: whatever the window manager decorates, the dialog closes
// by pointer and by keyboard (the button is a tab stop).
void AddTopBar(HWND dialog, bool growDialog) {
  // An existing OK button marks a finished bar; a second call must not shift the controls or grow
  // the dialog again.
  if (GetDlgItem(dialog, IDC_TOP_BAR_OK) != nullptr) return;
  DropCaption(dialog, growDialog);
  const TopBarMetrics bar = MeasureTopBar(dialog);
  RECT before{};
  GetClientRect(dialog, &before);
  MakeRoomForTopBar(dialog, bar.bottom() + bar.gap);
  wchar_t title[128] = {};
  GetWindowTextW(dialog, title, 128);
  wchar_t ok[16] = {};
  LoadStringW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
              IDS_DONE_BUTTON, ok, 16);
  AddTopBarControl(dialog, L"Static", title, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                   IDC_TOP_BAR_TITLE);
  AddTopBarControl(dialog, L"Static", L"", SS_ETCHEDHORZ, IDC_TOP_BAR_LINE);
  AddTopBarControl(dialog, L"Button", ok, BS_PUSHBUTTON | WS_TABSTOP, IDC_TOP_BAR_OK);
  // Adds what the bar takes, for example 28 + 4 = 32 pixels. A full-screen dialog keeps its size
  // here and is left to GrowToHoldControls.
  if (growDialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left,
                 window.bottom - window.top + bar.bottom() + bar.gap,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A full-screen dialog is not resized after its bar controls are created, so without this call
  // they would stay at zero size.
  LayoutTopBar(dialog);
}

}  // namespace

// Until the window exists the unique_ptr owns the state, so the early returns free it. On failure
// hwndMB stays null.
bool CreateMenuBar(MenuBarInfo* info) {
  if (info == nullptr || info->hwndParent == nullptr) return false;
  info->hwndMB = nullptr;
  auto state = std::make_unique<MenuBarState>();
  state->owner = info->hwndParent;
  WORD menuId = 0;
  if (!ReadDescription(info->hInstRes, info->nToolBarId, &menuId, &state->buttons) ||
      !RegisterMenuBarClass(info->hInstRes)) {
    return false;
  }
  HWND menuBar = CreateWindowExW(0, kMenuBarClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                 0, 0, 0, 0, info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (menuBar == nullptr) return false;
  // From here the window owns the state and frees it when destroyed.
  MenuBarState* owned = state.release();
  // Attached before the toolbar is created, because the toolbar's messages to its parent already
  // pass through MenuBarProc.
  SetWindowLongPtrW(menuBar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned));
  owned->menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(menuId));
  owned->toolbar = CreateToolbar(menuBar, info->hInstRes, *info, owned);
  if (owned->toolbar == nullptr) {
    // The window frees the state on WM_NCDESTROY, which the analyzer cannot see.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    DestroyWindow(menuBar);
    return false;
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
  }
  SetPropW(info->hwndParent, kMenuBarProperty, menuBar);
  DockMenuBar(menuBar);
  info->hwndMB = menuBar;
  return true;
}

// Button height plus 4 pixels, so buttons 22 high give 26. A null handle gives 0, which InitDialog
// relies on when the owner has no bar.
int MenuBarHeight(HWND menuBar) {
  MenuBarState* state = menuBar != nullptr ? StateOf(menuBar) : nullptr;
  if (state == nullptr) return 0;
  const DWORD size = static_cast<DWORD>(SendMessageW(state->toolbar, TB_GETBUTTONSIZE, 0, 0));
  return HIWORD(size) + 4;
}

// Works from the owner's present client area, so it has to be called again after the owner is
// resized. With a client height of 346 and a bar of 26, the bar starts at 320 and the toolbar
// fills its lower 24 pixels.
void DockMenuBar(HWND menuBar) {
  MenuBarState* state = menuBar != nullptr ? StateOf(menuBar) : nullptr;
  if (state == nullptr) return;
  RECT client{};
  GetClientRect(state->owner, &client);
  const int height = MenuBarHeight(menuBar);
  MoveWindow(menuBar, 0, client.bottom - height, client.right, height, TRUE);
  MoveWindow(state->toolbar, 0, 2, client.right, height - 2, TRUE);
}

// The toolbar answers in its own coordinates, which are then mapped to the owner's, not the bar's.
bool MenuBarButtonRect(HWND menuBar, UINT command, RECT* rect) {
  MenuBarState* state = menuBar != nullptr ? StateOf(menuBar) : nullptr;
  if (state == nullptr || ButtonFor(*state, command) == nullptr) return false;
  if (!SendMessageW(state->toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(rect))) {
    return false;
  }
  MapWindowPoints(state->toolbar, state->owner, reinterpret_cast<POINT*>(rect), 2);
  return true;
}

bool SetNavBarText(HWND window, const wchar_t* text) {
  if (text != nullptr) return SetWindowTextW(window, text) != 0;
  wchar_t title[128] = {};
  LoadStringW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), IDS_APP_TITLE,
              title, static_cast<int>(std::size(title)));
  return SetWindowTextW(window, title) != 0;
}

// Goes by id alone, so a dialog template must not use these three ids for its own controls.
bool IsTopBarControl(HWND control) {
  const int id = GetDlgCtrlID(control);
  return id == IDC_TOP_BAR_TITLE || id == IDC_TOP_BAR_OK || id == IDC_TOP_BAR_LINE;
}

RECT ChildRect(HWND dialog, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void EnableCaptionOkButton(HWND dialog) {
  SetWindowSubclass(dialog, DoneButtonProc, kDoneButtonSubclassId, 0);
  AddTopBar(dialog, true);
}

bool InitDialog(const InitDialogInfo* info) {
  if (info == nullptr || info->hDlg == nullptr) return false;
  // Without the mask bit dwFlags is ignored, and that counts as success.
  if ((info->dwMask & kInitDialogFlagsMask) == 0) return true;
  if (info->dwFlags & kSizeFullScreen) {
    // With an owner client area 346 high and a bar of 26, the dialog gets 320, moved to screen
    // coordinates. Without an owner it takes the work area, which is in screen coordinates
    // already.
    HWND owner = GetWindow(info->hDlg, GW_OWNER);
    RECT area{};
    if (owner != nullptr) {
      GetClientRect(owner, &area);
      area.bottom -= MenuBarHeight(static_cast<HWND>(GetPropW(owner, kMenuBarProperty)));
      MapWindowPoints(owner, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    } else {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    MoveWindow(info->hDlg, area.left, area.top, area.right - area.left, area.bottom - area.top,
               TRUE);
  }
  if (info->dwFlags & kDoneButton) {
    SetWindowSubclass(info->hDlg, DoneButtonProc, kDoneButtonSubclassId, 0);
    AddTopBar(info->hDlg, (info->dwFlags & kSizeFullScreen) == 0);
  }
  // Comes last, because the top bar has pushed the controls down and they may now reach below the
  // dialog's edge.
  if (info->dwFlags & kSizeFullScreen) GrowToHoldControls(info->hDlg);
  return true;
}

bool SipPreference(HWND, int) { return true; }

bool HandleSettingChange(HWND, WPARAM, LPARAM, ActivateInfo*) { return true; }

// SetForegroundWindow does not restore a minimized window, so that is done first.
void BringToFront(HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

}  // namespace pocket
