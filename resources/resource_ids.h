#pragma once
// Resource and command numbers of the device program, shared by vortaxa.rc
// and the C++ code. The string ids live in string_ids.h (from string_table.def).

// Menu 102 and the menu-bar description of the same number.
#define IDR_MAIN_MENU 102
#define IDR_MENU_BAR 102

// Popup index within menu 102.
#define MENU_POPUP_FILE 0
#define MENU_POPUP_FRACTAL 1

// Commands: menu items and menu-bar buttons.
#define IDM_EXIT 40004
#define IDM_ABOUT 40005
#define IDM_FILE_MENU 40006
#define IDM_TYPE 40011
#define IDM_PARAMETERS 40012
#define IDM_FRACTAL_MENU 40013
#define IDM_OPEN 40018
#define IDM_SAVE 40019
#define IDM_VIEW 40021
#define IDM_SELECT_ZOOM 40025
#define IDM_ZOOM_OUT 40026
#define IDM_OPTIONS 40028
#define IDM_STATISTICS 40029
#define IDM_LOAD_PALETTE 40030
#define IDM_SLIDESHOW 40031
#define IDM_DISPLAY_OFF 40033
#define IDM_ZOOM_PREVIOUS 40034
#define IDM_CLEAR_SCREEN 40035
// Ctrl+Q: no menu item; only the common preamble runs.
#define IDM_QUIT_KEY 1

// Dialog templates (their procedures live in dialogs/).
#define IDD_ABOUT 103
#define IDD_ORBIT_PARAMETERS 104
#define IDD_FRACTAL_TYPE 105
#define IDD_VIEW 106
#define IDD_COMPLEX_PARAMETERS 107
#define IDD_OPTIONS 108
#define IDD_STATISTICS 109

// Labels that the code never addresses.
#define IDC_STATIC (-1)

// Fractal type dialog (105).
#define IDC_TYPE_LIST 1006
#define IDC_TYPE_DESCRIPTION 1036

// Orbit parameters dialog (104).
#define IDC_ORBIT_A 1001
#define IDC_ORBIT_B 1002
#define IDC_ORBIT_C 1003
#define IDC_ORBIT_POINTS_PER_COLOR 1004
#define IDC_ORBIT_RANDOM_COLOR 1013
#define IDC_ORBIT_LABEL_A 1021
#define IDC_ORBIT_LABEL_B 1022
#define IDC_ORBIT_LABEL_C 1023
#define IDC_ORBIT_DEFAULT 3

// Complex parameters dialog (107).
#define IDC_COMPLEX_ITERATIONS 1011
#define IDC_COMPLEX_INTEGER 1012
#define IDC_COMPLEX_METHOD 1013
#define IDC_COMPLEX_REAL0 1014
#define IDC_COMPLEX_IMAG0 1015
#define IDC_COMPLEX_RELIEF 1017
#define IDC_COMPLEX_RELIEF_SPIN 1018
#define IDC_COMPLEX_ITERATIONS_SPIN 1019
#define IDC_COMPLEX_DEFAULT 3

// Bitmaps and icon.
#define IDB_MENU_BAR_BUTTONS 106
#define IDI_APP 101

// Accelerators.
#define IDR_ACCELERATORS 3

// Texts of a template that no code addresses.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Controls of the view dialog (106); Ok, Cancel and Default are 1, 2 and 3.
#define IDC_VIEW_XMIN 1007
#define IDC_VIEW_XMAX 1008
#define IDC_VIEW_YMIN 1009
#define IDC_VIEW_YMAX 1004
#define IDC_VIEW_DEFAULT 3

// Controls of the options dialog (108).
#define IDC_OPTIONS_ALARM 1020
#define IDC_OPTIONS_ANIM_ZOOM 1021
#define IDC_OPTIONS_DELAY 1040

// Value fields of the statistics dialog (109).
#define IDC_STATISTICS_START 1025
#define IDC_STATISTICS_END 1026
#define IDC_STATISTICS_DURATION 1027
#define IDC_STATISTICS_POINTS 1029
#define IDC_STATISTICS_ITERATIONS 1030
#define IDC_STATISTICS_POINT_RATE 1031
#define IDC_STATISTICS_ITERATION_RATE 1032

// Coloured lines of the about dialog (103).
#define IDC_ABOUT_VERSION 1038
#define IDC_ABOUT_FREEWARE 1039

// The top bar the shell layer adds to every dialog: its title, its OK button
// (which the dialog receives as IDOK) and the line below them.
#define IDC_TOP_BAR_TITLE 1090
#define IDC_TOP_BAR_OK 1091
#define IDC_TOP_BAR_LINE 1092

#ifndef RC_INVOKED
#include <windows.h>

// Main-window timers. The statistics dialog uses timer 1 of its own window.
constexpr UINT_PTR kSlideshowTimerId = 2;
constexpr UINT_PTR kFrameTimerId = 3;  // copies the calculation's new pixels to the window
constexpr UINT kFramePeriodMs = 20;

// Private messages.
constexpr UINT WM_CREATE_FRACTAL = WM_USER + 1;  // wParam FractalTypeId, lParam 1 after an open

// Sent to the menu bar: six tooltip texts, one per button (lParam: const wchar_t* const[6]).
constexpr UINT kMenuBarSetToolTips = WM_USER + 81;
#endif
