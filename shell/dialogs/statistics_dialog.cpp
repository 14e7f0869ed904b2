#include "shell/dialogs/statistics_dialog.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/clock.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/dialogs/dialog_text.h"
#include "shell/dialogs/modal_dialog.h"
#include "shell/pocket_shell.h"
#include "shell/window_services.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 1000;
constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kMsPerMinute = 60 * kMsPerSecond;
constexpr std::uint32_t kMsPerHour = 60 * kMsPerMinute;
constexpr std::uint32_t kHoursPerDay = 24;
constexpr wchar_t kNoValue[] = L"---";

// A time of day in the device's own format.
std::wstring FormatTime(const SYSTEMTIME& time, DWORD flags) {
  wchar_t text[kDialogTextCapacity] = {};
  if (GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, flags, &time, nullptr, text, kDialogTextCapacity) ==
      0) {
    return kNoValue;
  }
  return text;
}

std::wstring ClockTimeText(const LocalTime& t) {
  const SYSTEMTIME time{t.year, t.month,  t.dayOfWeek, t.day,
                        t.hour, t.minute, t.second,    t.milliseconds};
  return FormatTime(time, 0);
}

// Shown like a 24-hour clock time, without a morning or afternoon marker,
// which some formats keep even in 24 hours. A day or more is no time of day,
// so it is written as hours:minutes:seconds with as many hour digits as it takes.
std::wstring DurationText(std::uint32_t elapsed) {
  const std::uint32_t hours = elapsed / kMsPerHour;
  const std::uint32_t minutes = (elapsed - hours * kMsPerHour) / kMsPerMinute;
  const std::uint32_t seconds =
      (elapsed - hours * kMsPerHour - minutes * kMsPerMinute) / kMsPerSecond;
  if (hours >= kHoursPerDay) {
    wchar_t text[kDialogTextCapacity] = {};
    swprintf(text, kDialogTextCapacity, L"%u:%02u:%02u", hours, minutes, seconds);
    return text;
  }
  SYSTEMTIME time{};
  time.wHour = static_cast<WORD>(hours);
  time.wMinute = static_cast<WORD>(minutes);
  time.wSecond = static_cast<WORD>(seconds);
  return FormatTime(time, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER);
}

// The counters are unsigned 32-bit and are shown as such, past 2^31 too.
void SetItemCount(HWND dialog, int id, std::uint32_t value) {
  SetDlgItemTextW(dialog, id, std::to_wstring(value).c_str());
}

std::uint32_t PerSecond(std::uint32_t count, std::uint32_t seconds) {
  return static_cast<std::uint32_t>(static_cast<double>(count) / static_cast<double>(seconds));
}

void Refresh(HWND dialog) {
  const Fractal* fractal = App().currentFractal.get();
  if (fractal == nullptr) return;
  const bool running = fractal->running.load();
  SetDlgItemTextW(dialog, IDC_STATISTICS_START, ClockTimeText(fractal->startTime).c_str());
  // The end time is the thread's to write until it has finished.
  const bool ended = !running && fractal->finished.load(std::memory_order_acquire);
  SetDlgItemTextW(dialog, IDC_STATISTICS_END,
                  ended ? ClockTimeText(fractal->endTime).c_str() : kNoValue);

  const std::uint32_t endTick = fractal->endTick.load();
  const std::uint32_t elapsed =
      (endTick != 0 ? endTick : CurrentClock().TickCount()) - fractal->startTick;
  SetDlgItemTextW(dialog, IDC_STATISTICS_DURATION, DurationText(elapsed).c_str());

  const std::uint32_t points = fractal->points.load();
  const std::uint32_t iterations = fractal->iterations.load();
  SetItemCount(dialog, IDC_STATISTICS_POINTS, points);
  SetItemCount(dialog, IDC_STATISTICS_ITERATIONS, iterations);
  // Rates only from the first whole second on; before it the fields keep their text.
  if (elapsed >= kMsPerSecond) {
    const std::uint32_t seconds = elapsed / kMsPerSecond;
    SetItemCount(dialog, IDC_STATISTICS_POINT_RATE, PerSecond(points, seconds));
    SetItemCount(dialog, IDC_STATISTICS_ITERATION_RATE, PerSecond(iterations, seconds));
  }
  if (!running) KillTimer(dialog, kRefreshTimerId);  // the values stay as shown
}

constexpr int kValueFields[] = {IDC_STATISTICS_START,         IDC_STATISTICS_END,
                                IDC_STATISTICS_DURATION,      IDC_STATISTICS_POINTS,
                                IDC_STATISTICS_ITERATIONS,    IDC_STATISTICS_POINT_RATE,
                                IDC_STATISTICS_ITERATION_RATE};

// The widest texts a field can show: the largest counter and times of day
// with two-digit hours, before and after noon (with their marker, when the
// format has one).
int WidestValue(HWND field) {
  std::wstring samples[] = {std::to_wstring(UINT32_MAX), kNoValue, L"", L"", L""};
  constexpr WORD kHours[] = {10, 12, 22};
  for (std::size_t i = 0; i < std::size(kHours); ++i) {
    SYSTEMTIME time{};
    time.wHour = kHours[i];
    time.wMinute = 59;
    time.wSecond = 59;
    samples[2 + i] = FormatTime(time, 0);
  }
  HDC dc = GetDC(field);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (const std::wstring& text : samples) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(field, dc);
  return widest;
}

// The template's fields fit its font on the handheld; wherever the font is
// wider they and the dialog grow to hold the widest value on one line.
void FitValueFields(HWND dialog) {
  const int needed = WidestValue(GetDlgItem(dialog, kValueFields[0]));
  int growth = 0;
  for (const int id : kValueFields) {
    HWND field = GetDlgItem(dialog, id);
    RECT rect{};
    GetWindowRect(field, &rect);
    growth = std::max(growth, needed - static_cast<int>(rect.right - rect.left));
  }
  if (growth <= 0) return;
  for (const int id : kValueFields) {
    HWND field = GetDlgItem(dialog, id);
    RECT rect{};
    GetWindowRect(field, &rect);
    SetWindowPos(field, nullptr, 0, 0, rect.right - rect.left + growth, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + growth,
               window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR OnInitDialog(HWND dialog) {
  FitValueFields(dialog);
  // The handheld's title-bar OK button of every dialog; the dialog's final
  // size is known after it.
  pocket::EnableCaptionOkButton(dialog);
  CentreWindow(dialog, GetWindow(dialog, GW_OWNER));
  PostMessageW(dialog, WM_TIMER, kRefreshTimerId, 0);  // the first refresh at once
  SetTimer(dialog, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  return TRUE;
}

INT_PTR OnCommand(HWND dialog, UINT command) {
  if (command != IDOK) return FALSE;
  KillTimer(dialog, kRefreshTimerId);
  EndDialog(dialog, IDOK);
  return TRUE;
}

}  // namespace

INT_PTR RunStatisticsDialog(HWND owner) {
  return RunModalDialog(owner, IDD_STATISTICS,
                        StartAndCommandsProc<OnInitDialog, OnCommand, Refresh>);
}
