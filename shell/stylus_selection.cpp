// Selecting a zoom rectangle with the stylus: Idle, Armed (selecting), Dragging.
#include <algorithm>
#include <cstdlib>

#include "shell/app_globals.h"
#include "shell/main_window.h"

namespace {

// Pen coordinates: the low and high 16 bits of lParam. While a drag holds the
// capture they may lie outside the window, so they are read signed and kept
// on the picture: a drag released beyond its edge selects up to the edge.
POINT PenPoint(LPARAM lParam) {
  const auto bits = static_cast<DWORD>(lParam);
  const auto x = static_cast<short>(LOWORD(bits));
  const auto y = static_cast<short>(HIWORD(bits));
  return POINT{std::clamp<LONG>(x, 0, kScreenWidth - 1), std::clamp<LONG>(y, 0, kScreenHeight - 1)};
}

// The drag ends first, so that the capture change it causes cancels nothing.
void EndDrag(HWND window) {
  App().selection.dragging = false;
  if (GetCapture() == window) ReleaseCapture();
}

PixelPoint ToPixel(POINT p) { return PixelPoint{static_cast<int>(p.x), static_cast<int>(p.y)}; }

void DrawSelection(bool draw) {
  AppGlobals& app = App();
  if (!app.currentFractal) return;
  app.currentFractal->DrawSelectionRect(ToPixel(app.selection.anchor),
                                        ToPixel(app.selection.current), draw);
}

// The plane rectangle under the two pixels, by the view's own pixel mapping.
void ZoomToSelection() {
  AppGlobals& app = App();
  if (!app.currentFractal) return;
  Fractal& fractal = *app.currentFractal;
  const ViewWindow& view = fractal.view;
  const double x1 = view.PlaneX(static_cast<int>(app.selection.anchor.x));
  const double y1 = view.PlaneY(static_cast<int>(app.selection.anchor.y));
  const double x2 = view.PlaneX(static_cast<int>(app.selection.current.x));
  const double y2 = view.PlaneY(static_cast<int>(app.selection.current.y));
  fractal.ZoomToRect(x1, y1, x2, y2, true);
}

}  // namespace

void CancelSelection(HWND window) {
  AppGlobals& app = App();
  InvalidateRect(window, nullptr, FALSE);  // the next paint removes the rectangle
  EndDrag(window);
  app.selection.selecting = false;
  pocket::SetNavBarText(window, nullptr);
}

LRESULT OnPenDown(HWND window, WPARAM wParam, LPARAM lParam) {
  AppGlobals& app = App();
  StopCurrentSlideshow();
  SelectionState& selection = app.selection;
  if (!selection.selecting) return DefWindowProcW(window, WM_LBUTTONDOWN, wParam, lParam);
  if (selection.dragging) {
    CancelSelection(window);
    return 0;
  }
  selection.anchor = selection.current = PenPoint(lParam);
  DrawSelection(true);
  selection.dragging = true;
  // Every move and the release reach the window, also beyond its edge.
  SetCapture(window);
  return 0;
}

LRESULT OnPenMove(HWND window, WPARAM wParam, LPARAM lParam) {
  SelectionState& selection = App().selection;
  if (!selection.dragging) return DefWindowProcW(window, WM_MOUSEMOVE, wParam, lParam);
  DrawSelection(false);
  selection.current = PenPoint(lParam);
  DrawSelection(true);
  return 0;
}

LRESULT OnPenUp(HWND window, WPARAM wParam, LPARAM lParam) {
  AppGlobals& app = App();
  SelectionState& selection = app.selection;
  if (!selection.selecting) return DefWindowProcW(window, WM_LBUTTONUP, wParam, lParam);
  if (!selection.dragging) {
    // A release without a press on the picture (the press went to a menu or
    // the menu bar): the anchor is stale, so nothing is zoomed.
    CancelSelection(window);
    return 0;
  }
  DrawSelection(false);
  selection.current = PenPoint(lParam);
  EndDrag(window);
  // At least 5 pixels in both directions make a zoom; less only repaints.
  if (std::abs(selection.current.x - selection.anchor.x) <= 4 ||
      std::abs(selection.current.y - selection.anchor.y) <= 4) {
    InvalidateRect(window, nullptr, FALSE);
  } else {
    ZoomToSelection();
  }
  selection.selecting = false;
  pocket::SetNavBarText(window, nullptr);
  return 0;
}

LRESULT OnCaptureChanged(HWND window, LPARAM lParam) {
  // Another window took the pen in the middle of a drag: the release will
  // never come here, so the selection ends now.
  if (App().selection.dragging && reinterpret_cast<HWND>(lParam) != window) {
    CancelSelection(window);
  }
  return 0;
}
