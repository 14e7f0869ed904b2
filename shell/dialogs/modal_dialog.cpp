/*
 * Wraps the system and pocket shell calls for running, setting up and closing a dialog.
 */
#include "shell/dialogs/modal_dialog.h"

#include "shell/app_globals.h"
#include "shell/pocket_shell.h"

// A dialog that cannot be created gives -1, not a button id.
INT_PTR RunModalDialog(HWND owner, int templateId, DLGPROC procedure) {
  return DialogBoxParamW(App().instance, MAKEINTRESOURCEW(templateId), owner, procedure, 0);
}

void InitFullScreenDialog(HWND dialog) {
  pocket::InitDialogInfo info;
  info.hDlg = dialog;
  info.dwFlags = pocket::kDoneButton | pocket::kSizeFullScreen | pocket::kSipDown;
  pocket::InitDialog(&info);
}

void CloseDialog(HWND dialog, INT_PTR result) {
  pocket::SipPreference(dialog, pocket::kSipRequestDown);
  EndDialog(dialog, result);
}
