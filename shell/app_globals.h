#pragma once
#include <windows.h>
#include <commdlg.h>

#include <memory>

#include "engine/fractal.h"
#include "shell/gdi_window_surface.h"
#include "shell/pocket_shell.h"
#include "shell/win_host_services.h"

// The handheld's screen above the menu bar: pictures, files and examples use
// this size whatever the desktop is.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 268;
constexpr int kTextCapacity = 260;
constexpr int kFilterCapacity = 128;

struct SelectionState {
  bool selecting = false;
  bool dragging = false;
  POINT anchor{};
  POINT current{};
};

using FractalFactory = FractalPtr (*)(int typeId, WindowSurface& window, HostServices& host);

// The platform calls that block on the user or touch the hardware, replaced
// by the in-process tests.
struct ShellPlatform {
  BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*) = GetOpenFileNameW;
  BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW*) = GetSaveFileNameW;
  int(WINAPI* messageBox)(HWND, LPCWSTR, LPCWSTR, UINT) = MessageBoxW;
  bool (*setDisplayPower)(bool on) = nullptr;  // nullptr: SetDisplayPower
  FractalFactory createFractal = nullptr;      // nullptr: CreateFractal of the type table
};

// The program's own modal dialogs, each given the owner and returning the
// dialog's result; nullptr opens nothing. Filled by DefaultModalDialogs.
struct ModalDialogs {
  INT_PTR (*about)(HWND owner) = nullptr;            // IDD_ABOUT
  INT_PTR (*orbitParameters)(HWND owner) = nullptr;  // IDD_ORBIT_PARAMETERS
  // IDD_FRACTAL_TYPE: the chosen type, 0 on cancel.
  INT_PTR (*fractalType)(HWND owner) = nullptr;
  INT_PTR (*view)(HWND owner) = nullptr;               // IDD_VIEW
  INT_PTR (*complexParameters)(HWND owner) = nullptr;  // IDD_COMPLEX_PARAMETERS
  INT_PTR (*options)(HWND owner) = nullptr;            // IDD_OPTIONS
  INT_PTR (*statistics)(HWND owner) = nullptr;         // IDD_STATISTICS
};
ModalDialogs DefaultModalDialogs();

// The program-wide record of the device program.
struct AppGlobals {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  HWND menuBar = nullptr;
  pocket::ActivateInfo activation;
  OPENFILENAMEW pictureDialog{};
  OPENFILENAMEW paletteDialog{};

  // The window's surface and host services; every fractal draws through them.
  std::unique_ptr<GdiWindowSurface> surface;
  std::unique_ptr<WinHostServices> host;

  FractalPtr currentFractal;
  // After an open: the fractal that holds the opened picture until its
  // successor has adopted it. It is the current fractal, so it is not owned here.
  Fractal* pendingFractal = nullptr;

  SelectionState selection;
  bool displayOff = false;

  wchar_t pathBuffer[kTextCapacity] = {};
  wchar_t initialFolder[kTextCapacity] = {};
  wchar_t pictureFilter[kFilterCapacity] = {};
  wchar_t paletteFilter[kFilterCapacity] = {};

  ShellPlatform platform;
  ModalDialogs dialogs = DefaultModalDialogs();
};

AppGlobals& App();

// A text of the string table in a buffer of its own, for a call that keeps a
// pointer to it (a dialog record's title, a message box).
struct ResourceText {
  explicit ResourceText(int id) {
    LoadStringW(App().instance, static_cast<UINT>(id), text, kTextCapacity);
  }
  wchar_t text[kTextCapacity] = {};
};
