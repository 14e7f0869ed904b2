// The main window procedure: it only dispatches, one handler per message.
#include "shell/main_window.h"

#include <commctrl.h>

#include <new>

#include "files/slideshow.h"
#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "shell/app_globals.h"
#include "shell/window_services.h"
#include "types/fractal_types.h"

void StopCurrentSlideshow() {
  AppGlobals& app = App();
  if (app.currentFractal) StopSlideshow(*app.currentFractal);
}

namespace {

// Registers the common controls before WinMain, as the handheld's start-up does.
struct CommonControlsInit {
  CommonControlsInit() {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                                ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&init);
  }
};
const CommonControlsInit g_commonControls;

// Stops, then drops the fractal; a pending one is the same object.
void DestroyCurrentFractal() {
  AppGlobals& app = App();
  app.pendingFractal = nullptr;
  if (app.currentFractal) app.currentFractal->StopCalculation();
  app.currentFractal.reset();
}

LRESULT OnCreate(HWND window) {
  AppGlobals& app = App();
  app.mainWindow = window;
  app.surface = std::make_unique<GdiWindowSurface>(window, kScreenWidth, kScreenHeight);
  app.host = std::make_unique<WinHostServices>(window);
  app.menuBar = CreateMenuBar(window);
  InitFileDialogs(window);
  SetTimer(window, kFrameTimerId, kFramePeriodMs, nullptr);
  return 0;
}

LRESULT OnDestroy(HWND window) {
  AppGlobals& app = App();
  KillTimer(window, kFrameTimerId);
  if (app.menuBar != nullptr) DestroyWindow(app.menuBar);
  app.menuBar = nullptr;
  // Closing destroyed the fractals already; a window destroyed otherwise must
  // not leave them drawing on a surface that goes with it.
  DestroyCurrentFractal();
  app.surface.reset();
  app.host.reset();
  app.mainWindow = nullptr;
  PostQuitMessage(0);
  return 0;
}

LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  AppGlobals& app = App();
  StopCurrentSlideshow();
  if (app.selection.selecting) CancelSelection(window);
  if (app.displayOff && SwitchDisplayPower(true)) app.displayOff = false;
  return DefWindowProcW(window, WM_ACTIVATE, wParam, lParam);
}

LRESULT OnPaint(HWND window) {
  if (!GetUpdateRect(window, nullptr, FALSE)) return 0;
  AppGlobals& app = App();
  ScopedPaint paint(window);
  if (app.currentFractal && app.surface) {
    const RECT& r = paint.Rect();
    app.surface->SetPaintDc(paint.Dc());
    app.currentFractal->CopyToWindow(PixelRect{r.left, r.top, r.right, r.bottom});
    app.surface->SetPaintDc(nullptr);
  }
  return 0;
}

LRESULT OnClose(HWND window) {
  AppGlobals& app = App();
  if (app.currentFractal) {
    app.currentFractal->StopCalculation();
    app.currentFractal->settings.WriteDword(L"Fractal",
                                            static_cast<std::uint32_t>(app.currentFractal->typeId));
  }
  DestroyCurrentFractal();
  DestroyWindow(window);
  return 0;
}

LRESULT OnHelp(HWND window) {
  AppGlobals& app = App();
  const ResourceText notice(IDS_NO_HELP);
  app.platform.messageBox(window, notice.text, nullptr, MB_ICONINFORMATION);
  return 1;
}

LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
  AppGlobals& app = App();
  StopCurrentSlideshow();
  if (app.displayOff) {
    if (SwitchDisplayPower(true)) app.displayOff = false;
    return 0;  // the key that wakes the display does nothing else
  }
  return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
}

LRESULT OnTimer(HWND window, WPARAM wParam, LPARAM lParam) {
  AppGlobals& app = App();
  if (wParam == kFrameTimerId) {
    if (app.surface) {
      app.surface->PresentChanges(app.currentFractal ? &app.currentFractal->DrawingLock()
                                                     : nullptr);
    }
    return 0;
  }
  if (wParam == kSlideshowTimerId) {
    if (app.currentFractal) ShowNextSlide(*app.currentFractal);
    return 0;
  }
  return DefWindowProcW(window, WM_TIMER, wParam, lParam);
}

LRESULT OnCommand(HWND window, WPARAM wParam) {
  AppGlobals& app = App();
  const UINT command = LOWORD(wParam);
  const bool wasSelecting = app.selection.selecting;
  // The common preamble of every command.
  StopCurrentSlideshow();
  if (app.selection.selecting) CancelSelection(window);

  if (command == IDM_SELECT_ZOOM) {
    if (!wasSelecting) {
      app.selection.selecting = true;
      const ResourceText prompt(IDS_SELECT_AREA);
      pocket::SetNavBarText(window, prompt.text);
    }
    return 0;
  }
  if (!OnFileCommand(window, command) && !OnFractalCommand(window, command)) {
    OnToolCommand(window, command);
  }
  return 0;
}

// The stored parameters, or the type's defaults where no text is stored or
// the stored one does not apply (the constructor's placeholders would stay
// then). Neither starts a calculation nor enters the zoom history; the
// shared options are in the settings from the first start on.
void LoadOrDefault(Fractal& fractal) {
  std::wstring stored;
  const bool applies = fractal.ReadParameterText(&stored) &&
                       FractalTypeFor(fractal.typeId).acceptsParameterText(stored);
  if (!applies || !fractal.ApplyParameterText(stored)) fractal.LoadDefaults();
  fractal.SaveOptions();
}

FractalPtr ConstructFractal(int type) {
  AppGlobals& app = App();
  FractalFactory create = app.platform.createFractal;
  if (create == nullptr) create = CreateFractal;
  try {
    return create(type, *app.surface, *app.host);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LRESULT OnCreateFractal(HWND window, WPARAM wParam, LPARAM lParam) {
  AppGlobals& app = App();
  if (!app.surface || !app.host) return 0;
  const int type = static_cast<int>(wParam);
  const bool opened = lParam != 0;

  // The previous fractal stops before the new one may draw; after an open it
  // lives on until the new one has adopted its picture.
  FractalPtr previous = std::move(app.currentFractal);
  Fractal* pending = app.pendingFractal;
  app.pendingFractal = nullptr;
  if (previous) previous->StopCalculation();

  FractalPtr created = ConstructFractal(type);
  if (!created) {
    // Out of memory: keep what was shown rather than leave the window empty.
    app.currentFractal = std::move(previous);
    if (app.currentFractal) app.currentFractal->StartCalculation();
    return 0;
  }
  app.currentFractal = std::move(created);
  Fractal& fractal = *app.currentFractal;

  if (pending != nullptr && opened) {
    AdoptOpenedFractal(fractal, *pending);
    InvalidateRect(window, nullptr, FALSE);
    previous.reset();
    return 0;
  }
  previous.reset();
  LoadOrDefault(fractal);
  // The calculation starts behind the clear, so that none of its first pixels
  // is whitened (on the handheld its lower-priority thread had drawn nothing yet).
  if (fractal.running.load()) fractal.StopCalculation();
  fractal.Fractal::ClearSurface();
  fractal.StartCalculation();
  return 0;
}

}  // namespace

bool SwitchDisplayPower(bool on) {
  auto set = App().platform.setDisplayPower;
  return set != nullptr ? set(on) : SetDisplayPower(on);
}

void AdoptOpenedFractal(Fractal& created, Fractal& opened) {
  // Only a text that the type applies replaces its stored one: an empty or
  // broken trailer, or a type number that gave another type, leaves the type
  // its own stored view and parameters rather than the constructor's.
  if (created.typeId == opened.fileTypeId &&
      FractalTypeFor(created.typeId).acceptsParameterText(opened.fileParameters)) {
    created.settings.WriteString(created.typeName.c_str(), opened.fileParameters.c_str());
  }
  LoadOrDefault(created);
  std::lock_guard<std::mutex> lock(created.DrawingLock());
  created.picture.CopyFrom(opened.picture, 0, 0, created.width, created.height, 0, 0);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      return OnDestroy(window);
    case WM_ACTIVATE:
      return OnActivate(window, wParam, lParam);
    case WM_PAINT:
      return OnPaint(window);
    case WM_CLOSE:
      return OnClose(window);
    case WM_SETTINGCHANGE:
      pocket::HandleSettingChange(window, wParam, lParam, &App().activation);
      return 0;
    case WM_HELP:
      return OnHelp(window);
    case WM_KEYDOWN:
      return OnKeyDown(window, wParam, lParam);
    case WM_COMMAND:
      return OnCommand(window, wParam);
    case WM_TIMER:
      return OnTimer(window, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnPenMove(window, wParam, lParam);
    case WM_LBUTTONDOWN:
      return OnPenDown(window, wParam, lParam);
    case WM_LBUTTONUP:
      return OnPenUp(window, wParam, lParam);
    case WM_CAPTURECHANGED:
      return OnCaptureChanged(window, lParam);
    case WM_CREATE_FRACTAL:
      return OnCreateFractal(window, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
