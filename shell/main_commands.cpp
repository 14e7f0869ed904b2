// WM_COMMAND by menu area. The common preamble (stop a slideshow, cancel the
// selection) has run before any of these.
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/main_window.h"
#include "types/fractal_types.h"

namespace {

// A dialog whose pointer is not set is skipped silently, and the dialog's result is dropped.
void RunDialog(INT_PTR (*dialog)(HWND), HWND owner) {
  if (dialog != nullptr) dialog(owner);
}

void ChooseFractalType(HWND window) {
  AppGlobals& app = App();
  if (app.dialogs.fractalType == nullptr || !app.currentFractal) return;
  const INT_PTR type = app.dialogs.fractalType(window);
  // The modal dialog handles messages while it is open, so the fractal checked before it may be
  // gone by now.
  if (type == 0 || !app.currentFractal) return;  // cancelled: the fractal runs on
  app.currentFractal->StopCalculation();
  // The pending pointer does not own its fractal and may point at the current one, so it is
  // cleared before the reset would leave it dangling.
  app.pendingFractal = nullptr;
  app.currentFractal.reset();
  // An lParam of 0 marks a plain type change: OnCreateFractal then loads stored parameters or
  // defaults instead of adopting an opened picture.
  PostMessageW(window, WM_CREATE_FRACTAL, static_cast<WPARAM>(type), 0);
}

void EditParameters(HWND window) {
  AppGlobals& app = App();
  if (!app.currentFractal) return;
  const FractalTypeInfo* info = FindFractalType(app.currentFractal->typeId);
  if (info == nullptr) return;
  RunDialog(info->family == FractalFamily::kOrbit ? app.dialogs.orbitParameters
                                                  : app.dialogs.complexParameters,
            window);
}

}  // namespace

// True means the command belongs to this menu, even if nothing was done for lack of a fractal;
// false lets the window procedure try the next group.
bool OnFileCommand(HWND window, UINT command) {
  AppGlobals& app = App();
  switch (command) {
    case IDM_EXIT:
      // Sent, not posted, so OnActivate has finished before the close begins; it also switches a
      // dark display back on.
      SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
      SendMessageW(window, WM_CLOSE, 0, 0);
      return true;
    case IDM_ABOUT:
      RunDialog(app.dialogs.about, window);
      return true;
    case IDM_OPEN:
      if (app.currentFractal) OpenPicture(window);
      return true;
    case IDM_SAVE:
      if (app.currentFractal) SavePicture(window);
      return true;
    case IDM_OPTIONS:
      if (app.currentFractal) RunDialog(app.dialogs.options, window);
      return true;
    case IDM_LOAD_PALETTE:
      if (app.currentFractal) LoadPalette(window);
      return true;
    case IDM_SLIDESHOW:
      if (app.currentFractal) RunSlideshow(window);
      return true;
    default:
      return false;
  }
}

bool OnFractalCommand(HWND window, UINT command) {
  AppGlobals& app = App();
  switch (command) {
    case IDM_TYPE:
      ChooseFractalType(window);
      return true;
    case IDM_PARAMETERS:
      EditParameters(window);
      return true;
    case IDM_VIEW:
      if (app.currentFractal) RunDialog(app.dialogs.view, window);
      return true;
    case IDM_STATISTICS:
      if (app.currentFractal) RunDialog(app.dialogs.statistics, window);
      return true;
    case IDM_CLEAR_SCREEN:
      if (app.currentFractal) {
        Fractal& fractal = *app.currentFractal;
        // The surface is cleared between stop and start, so no pixel of the old run lands on the
        // cleared picture.
        fractal.StopCalculation();
        fractal.Fractal::ClearSurface();  // the base, not the type's own
        fractal.StartCalculation();
      }
      return true;
    default:
      return false;
  }
}

bool OnToolCommand(HWND, UINT command) {
  AppGlobals& app = App();
  switch (command) {
    case IDM_ZOOM_OUT:
      if (app.currentFractal) app.currentFractal->ZoomByFactor(0.6);
      return true;
    case IDM_ZOOM_PREVIOUS:
      if (app.currentFractal) app.currentFractal->ZoomPrevious();
      return true;
    case IDM_DISPLAY_OFF:
      // The flag is set only if the switch succeeded. While it is set, OnKeyDown uses up the next
      // key to wake the display.
      app.displayOff = SwitchDisplayPower(false);
      return true;
    default:
      return false;
  }
}
