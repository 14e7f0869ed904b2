#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/colors.h"
#include "engine/file_io.h"
#include "engine/file_result.h"
#include "engine/geometry.h"
#include "engine/host_services.h"
#include "engine/palette.h"
#include "engine/picture.h"
#include "engine/slideshow_state.h"
#include "engine/view_window.h"
#include "engine/window_surface.h"
#include "settings/settings_key.h"

class Fractal;
struct PictureFile;

// Deletes a Fractal only after its calculation thread has ended: the thread
// calls the concrete type's slots, so it must be gone before any destructor
// runs. Every owner holds a FractalPtr.
struct FractalDeleter {
  void operator()(Fractal* fractal) const;
};
template <typename T>
using OwnedFractal = std::unique_ptr<T, FractalDeleter>;
using FractalPtr = OwnedFractal<Fractal>;

template <typename T, typename... Args>
OwnedFractal<T> MakeFractal(Args&&... args) {
  return OwnedFractal<T>(new T(std::forward<Args>(args)...));
}

// The abstract root of the nine fractal types: drawing surface, calculation
// thread and statistics, view, zoom history, colours, options and the
// bookkeeping of picture files.
//
// Threads: every operation runs on the user-interface thread except
// Calculate, which runs on the calculation thread. Drawing goes through
// PlotPixel, FillRectangle and CopyToWindow, each atomic under drawingLock.
class Fractal {
 public:
  static constexpr int kHistoryCapacity = 16;
  static constexpr int kTypeNameCapacity = 80;
  static constexpr int kFileParametersLimit = 255;  // bytes
  // The stored parameter text read: 126 characters and the terminator.
  static constexpr std::uint32_t kParameterTextBytes = 255;
  static constexpr int kPathCapacity = 260;  // characters
  static constexpr int kMaxFileNumber = 999;

  // window is the surface the object draws on for its whole life; host gives
  // it timers, navigation-bar text and the alarm sound. Neither is owned.
  Fractal(WindowSurface& window, HostServices& host);
  Fractal(const Fractal&) = delete;
  Fractal& operator=(const Fractal&) = delete;

  // The virtual operations. The zoom and file ones are defined in zoom/ and
  // files/, the folders that own their behaviour.
  virtual ~Fractal();
  virtual bool LoadParameters();
  virtual bool SaveParameters();
  virtual void SetDefaultParameters();
  virtual int Calculate() = 0;
  virtual void StartCalculation();
  virtual void StopCalculation();
  virtual void SuspendCalculation();
  virtual void ResumeCalculation();
  virtual void PrepareCalculation();
  virtual void ClearSurface();
  virtual void SetDefaultView();
  virtual void ZoomPrevious();
  virtual void ZoomAtCenter(double factor);
  virtual void ZoomAtPoint(double x, double y, double factor);
  virtual void ZoomByFactor(double factor);
  virtual void ZoomToRect(double x1, double y1, double x2, double y2, bool zoomIn);
  virtual FileResult SaveToFile(const std::wstring& path);
  virtual FileResult LoadFromFile(const std::wstring& path, bool animate);
  // LoadFromFile's work after reading: shows a file read and decoded already
  // (files/picture_file.h), so that a caller may check a file before stopping.
  FileResult ShowPictureFile(const PictureFile& file, bool animate);

  // Drawing primitives: each draws on the window and the off-screen picture.
  void PlotPixel(int x, int y, Colorref color);
  // PlotPixel for a caller that already holds the drawing lock (DrawingLock()).
  void PlotPixelHeld(int x, int y, Colorref color) {
    windowSurface.SetPixel(x, y, color);
    picture.SetPixel(x, y, color);
  }
  void FillRectangle(const PixelRect& rect, Colorref color);  // right, bottom excluded
  void CopyToWindow(const PixelRect& rect);                   // right, bottom included
  // A straight run of pixels drawn as PlotPixel draws each, under one hold of
  // the drawing lock: count pixels from (column, row), each (stepColumn,
  // stepRow) after the last. The stop test comes before every pixel, the
  // first too unless testFirst is false; a suspension waits with the lock
  // released and what passed its test shown. Returns how many pixels were
  // plotted.
  int PlotRun(int column, int row, int stepColumn, int stepRow, const Colorref* colors, int count,
              bool testFirst);
  // The first count pixels of a block of `columns` adjacent columns of `rows`
  // pixels from (column, row), in the order of PlotRun's columns one after
  // the other (colors holds them so), with the stop test before every pixel;
  // stored a row at a time, so that each row's stores are adjacent, and shown
  // on the window in one call. Returns how many pixels were plotted.
  int PlotBlock(int column, int row, int columns, int rows, const Colorref* colors, int count);
  // A diagonal of a width x height picture, numbered from the bottom-left
  // corner (0) to the top-right one (width + height - 2), running down to
  // the right from (column, row).
  struct Diagonal {
    int column, row, length;
  };
  static Diagonal DiagonalAt(int d, int width, int height);
  // The pixels of the diagonals first ... first + diagonals - 1.
  static int DiagonalPixels(int first, int diagonals, int width, int height);
  // Where each diagonal's colours of a PlotDiagonals block begin. The caller
  // keeps one per thread, so that once grown a block allocates nothing.
  struct DiagonalOffsets {
    std::vector<int> begin;
    std::vector<int> base;
  };
  // The first count pixels of the diagonals first ... first + diagonals - 1
  // of this picture, in the order of PlotRun's diagonals one after the other
  // (colors holds them so), with the stop test before every pixel; stored and
  // shown a row at a time, where consecutive diagonals are adjacent columns.
  // offsets is scratch. Returns how many pixels were plotted.
  int PlotDiagonals(int first, int diagonals, const Colorref* colors, int count,
                    DiagonalOffsets& offsets);

  // The type's default parameters and view, applied as ApplyParameterText
  // applies a text: neither stopping nor starting a calculation, leaving the
  // settings and the zoom history as they are. A type without defaults keeps
  // what it has.
  void LoadDefaults();
  // Writes the options every type shares (alarm, zoom animation, slideshow
  // delay) to the settings.
  void SaveOptions();
  // The type's stored parameter text; false when there is none that fits.
  bool ReadParameterText(std::wstring* text);
  // A parameter text applied as LoadParameters applies the stored one, but
  // neither stopping nor starting a calculation and leaving the settings as
  // they are. False, and nothing changed, when it is not the family's text.
  virtual bool ApplyParameterText(const std::wstring& text);

  void PushZoomHistory();
  void PopZoomHistory();
  void RebuildColorTable();

  // zoom/: the animation between a pixel rectangle and the whole surface, and
  // the three-line selection outline.
  void AnimateZoom(const PixelRect& rect, bool zoomIn, bool prepared);
  void DrawSelectionRect(PixelPoint a, PixelPoint b, bool draw);

  // Ends a slideshow's running state: kills its timer, clears the caption and
  // the list, and shows again the picture saved at its start.
  void EndSlideshow();

  // The calculation thread's procedure and its last step.
  static int CalculationThreadMain(Fractal* fractal);
  void FinishCalculation();

  // The stop test of Calculate, made before every unit of work: waits while
  // the calculation is suspended, then tells whether it is to go on.
  bool KeepRunning() {
    if (suspended.load(std::memory_order_relaxed)) WaitWhileSuspended();
    return running.load(std::memory_order_relaxed);
  }
  // Statistics of Calculate: single writer, so plain load and store suffice.
  void AddStatistics(std::uint32_t pointCount, std::uint32_t iterationCount) {
    points.store(points.load(std::memory_order_relaxed) + pointCount, std::memory_order_relaxed);
    iterations.store(iterations.load(std::memory_order_relaxed) + iterationCount,
                     std::memory_order_relaxed);
  }

  // Waits until the calculation has finished, or none is running, or the
  // deadline has passed; true unless the deadline ended the wait.
  bool WaitUntilFinished(std::chrono::steady_clock::time_point deadline);

  // Whether a calculation thread exists (the platform's thread handle is not none).
  bool HasThread() const { return hasThread.load(); }
  std::mutex& DrawingLock() { return drawingLock; }
  WindowSurface& Window() { return windowSurface; }
  HostServices& Host() { return hostServices; }

  // ---- Fields: public, because the subsystem folders that define the
  // operations above work on them ----
  SettingsKey settings;
  ViewWindow view;
  WindowSurface& windowSurface;  // the window's surface, not owned
  HostServices& hostServices;
  Picture picture;  // the off-screen picture
  std::wstring typeName = L"Unknown";
  int typeNameCapacity = kTypeNameCapacity;
  PixelRect clientRect;
  int width = 0;
  int height = 0;
  Palette palette;
  std::atomic<std::uint32_t> points{0};
  std::atomic<std::uint32_t> iterations{0};
  std::atomic<bool> running{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> suspended{false};
  std::atomic<bool> randomColor{true};
  std::atomic<bool> alarm{false};
  bool animZoom = true;
  int animZoomSleep = 30;
  int slideshowDelay = 2000;
  ViewWindow history[kHistoryCapacity];
  int historyCapacity = kHistoryCapacity;
  int historyCount = 0;
  std::uint32_t startTick = 0;
  std::atomic<std::uint32_t> endTick{0};
  LocalTime startTime;
  LocalTime endTime;  // written by the thread before finished; read it once finished is set
  int typeId = 0;
  int fileTypeId = 0;
  std::wstring fileParameters;
  int fileParametersLimit = kFileParametersLimit;
  Picture animationPicture;  // scratch of the zoom animation and the file transition

  SlideshowState slideshow;

  int maxFileNumber = kMaxFileNumber;
  // Threads that may encode a picture being saved (the renderer's --threads).
  int saveThreads = 1;
  // Whether a save waits for the disk (the renderer's --no-sync leaves it to the system).
  Durability saveDurability = Durability::kOnDisk;
  std::wstring imagePath;
  std::wstring palettePath;
  ViewWindow fileView;

 protected:
  // The type's defaults, for LoadDefaults and the Default buttons. A type
  // without them has no corners (false), and then nothing changes.
  // ApplyDefaultParameters sets all but the view, neither stopping nor starting.
  virtual bool DefaultCorners(PlaneRect* corners) const;
  virtual void ApplyDefaultParameters();
  // Set by a calculation whose workers draw disjoint pixels while it holds
  // the drawing lock for them all: PlotRun, PlotBlock and FillRectangle then
  // take no lock.
  // Only the renderer's workers do this; it has no window to copy to.
  bool drawingLockHeld = false;
  // Ends a calculation that the owner failed to stop, without the saving of
  // StopCalculation: for FractalDeleter and for types built on the stack.
  void EndCalculationThread();
  friend struct FractalDeleter;

 private:
  void WaitWhileSuspended();
  void SignalFinished();
  // The stop test of a pixel drawn under lock: a suspension waits with the
  // lock released. False once the calculation is stopping.
  bool KeepPlotting(std::unique_lock<std::mutex>& lock);
  // KeepPlotting for pixels whose stores wait until their tests are done:
  // show(), which draws what has passed its test, runs before a suspension.
  template <typename Show>
  bool KeepPlotting(std::unique_lock<std::mutex>& lock, Show&& show) {
    if (!suspended.load(std::memory_order_relaxed)) return running.load(std::memory_order_relaxed);
    show();
    return KeepPlotting(lock);
  }
  // PlotBlock's and PlotDiagonals' plotting under one hold of the lock: the
  // stop tests of the first count pixels in plotting order, then
  // drawPart(from, to) for those that passed, and for what passed before a
  // suspension first. Returns how many passed.
  template <typename DrawPart>
  int PlotAfterTests(int count, DrawPart&& drawPart);
  // Stores and shows pixels from ... to - 1 of a PlotBlock block.
  void DrawBlockPart(int column, int row, int rows, const Colorref* colors, int from, int to);
  // A PlotDiagonals block: its first diagonal, where each diagonal's colours
  // begin (and one past the last), the same less each one's first row, and
  // the row below the block's lowest.
  struct DiagonalBlock {
    int first;
    const std::vector<int>& begin;
    const std::vector<int>& base;
    int rowEnd;
  };
  // Stores and shows pixels from ... to - 1 of a PlotDiagonals block.
  void DrawDiagonalsPart(const DiagonalBlock& block, const Colorref* colors, int from, int to);
  void JoinFinishedThread();
  void ShowOnWindowLocked(const PixelRect& rect);

  std::mutex drawingLock;
  std::atomic<bool> hasThread{false};
  std::thread worker;
  std::mutex suspendMutex;
  std::condition_variable resumeSignal;
  std::mutex finishMutex;
  std::condition_variable finishSignal;  // notified when finished is set
};

// Makes every later thread creation fail, as an exhausted system would.
void RefuseThreadCreationForTesting(bool refuse);

// Size of a picture row in a 24-bit bitmap: 3 bytes a pixel, padded to 4.
constexpr int BitmapRowBytes(int width) { return 4 * ((3 * width + 3) / 4); }
