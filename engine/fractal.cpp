/*
 * Holds what the fractal types share: it reads the options, sizes the pictures, loads the palette
 * and draws pixels into the off-screen picture and the window together. A calculation hands its
 * colours to PlotRun, PlotBlock or PlotDiagonals, which test for a stop or a suspension as they go
 * and return how many pixels were drawn. drawingLock guards the picture and the window.
 * SetDefaultView and ZoomAtPoint stop the calculation, record the old view in the zoom history,
 * set the new one and start again.
 */
#include "engine/fractal.h"

#include <algorithm>
#include <vector>

#include "engine/random.h"

Fractal::Fractal(WindowSurface& window, HostServices& host)
    : settings(host.Settings()), windowSurface(window), hostServices(host) {
  clientRect = PixelRect{0, 0, windowSurface.Width(), windowSurface.Height()};
  width = clientRect.right;
  height = clientRect.bottom;
  view.SetPixelSize(width, height);
  view.CenterOnOrigin();
  fileView.SetPixelSize(width, height);
  fileView.CenterOnOrigin();

  std::uint32_t value = 0;
  if (settings.ReadDword(L"Alarm", &value)) alarm = value != 0;
  if (settings.ReadDword(L"AnimZoom", &value)) animZoom = value != 0;
  if (settings.ReadDword(L"AnimZoomSleep", &value)) animZoomSleep = static_cast<int>(value);
  // Zero and values above 2147483647, negative as an int, leave the default delay in place.
  if (settings.ReadDword(L"SlideshowDelay", &value) && static_cast<std::int32_t>(value) > 0) {
    slideshowDelay = static_cast<int>(value);
  }

  imagePath = L"My Documents\\Vortaxa";
  maxFileNumber = kMaxFileNumber;
  settings.ReadString(L"ImagePath", &imagePath, kPathCapacity * 2);

  const LocalTime now = CurrentClock().Now();
  // At minute 12, second 34 and 567 ms the seed is 120000 + 34000 + 567 = 154567.
  SeedRandom(static_cast<std::uint32_t>(now.minute * 10000 + now.second * 1000 + now.milliseconds));

  picture = Picture(width, height);
  animationPicture = Picture(width, height);
  RebuildColorTable();
}

Fractal::~Fractal() {
  Fractal::StopCalculation();  // the derived parts are gone: the base's own, by name
  EndCalculationThread();
}

void Fractal::EndSlideshow() {
  hostServices.SetNavBarText(nullptr);
  if (slideshow.timer != 0) hostServices.KillTimer(slideshow.timer);
  slideshow.timer = 0;
  slideshow.files.reset();
  slideshow.count = 0;
  fileTypeId = typeId;
  if (slideshow.savedPicture) {
    {
      // The inner scope frees the lock before CopyToWindow, which takes the same non-recursive
      // mutex.
      std::lock_guard<std::mutex> lock(drawingLock);
      picture.CopyFrom(*slideshow.savedPicture, 0, 0, width, height, 0, 0);
    }
    slideshow.savedPicture.reset();
    CopyToWindow(clientRect);
  }
}

void Fractal::LoadDefaults() {
  PlaneRect corners;
  if (!DefaultCorners(&corners)) return;
  ApplyDefaultParameters();
  view.SetCorners(corners);
}

void Fractal::SetDefaultParameters() {
  PlaneRect corners;
  // The corners go unused here; the call only tells whether the type has defaults, and the view
  // stays as it is.
  if (!DefaultCorners(&corners)) return;
  StopCalculation();
  ApplyDefaultParameters();
  StartCalculation();
}

void Fractal::SetDefaultView() {
  PlaneRect corners;
  if (!DefaultCorners(&corners)) return;
  StopCalculation();
  PushZoomHistory();
  view.SetCorners(corners);
  StartCalculation();
}

bool Fractal::DefaultCorners(PlaneRect*) const { return false; }
void Fractal::ApplyDefaultParameters() {}

void Fractal::SaveOptions() {
  settings.WriteDword(L"Alarm", alarm ? 1u : 0u);
  settings.WriteDword(L"AnimZoom", animZoom ? 1u : 0u);
  settings.WriteDword(L"SlideshowDelay", static_cast<std::uint32_t>(slideshowDelay));
}

// The type's name is the name of its settings value, so typeName must be set before this is
// called.
bool Fractal::ReadParameterText(std::wstring* text) {
  return settings.ReadString(typeName.c_str(), text, kParameterTextBytes);
}

bool Fractal::ApplyParameterText(const std::wstring&) { return false; }
bool Fractal::LoadParameters() { return true; }
bool Fractal::SaveParameters() { return true; }
void Fractal::PrepareCalculation() {}

void Fractal::ClearSurface() {
  {
    std::lock_guard<std::mutex> lock(drawingLock);
    picture.FillWhite();
  }
  CopyToWindow(clientRect);
}

void Fractal::PlotPixel(int x, int y, Colorref color) {
  std::lock_guard<std::mutex> lock(drawingLock);
  PlotPixelHeld(x, y, color);
}

// The suspension is handled before running is read, so a stop made during the wait is seen once it
// ends. When the calculation holds drawingLock for its workers, lock was never taken here and
// locking it would block.
bool Fractal::KeepPlotting(std::unique_lock<std::mutex>& lock) {
  if (suspended.load(std::memory_order_relaxed)) {
    // Never wait while holding the lock: the window copies under it.
    if (lock.owns_lock()) lock.unlock();
    WaitWhileSuspended();
    if (!drawingLockHeld) lock.lock();
  }
  return running.load(std::memory_order_relaxed);
}

int Fractal::PlotRun(int column, int row, int stepColumn, int stepRow, const Colorref* colors,
                     int count, bool testFirst) {
  std::unique_lock<std::mutex> lock(drawingLock, std::defer_lock);
  if (!drawingLockHeld) lock.lock();
  // A column or a row inside the picture reaches the window in one call;
  // other runs (diagonals, a thin quadrant's overhang) a pixel at a time.
  const int lastColumn = column + (count - 1) * stepColumn;
  const int lastRow = row + (count - 1) * stepRow;
  // Holds for the steps (1, 0) and (0, 1) alone: the sum rules out (1, 1), the product rules out
  // (2, -1).
  const bool straight = stepColumn + stepRow == 1 && stepColumn * stepRow == 0 && column >= 0 &&
                        row >= 0 && lastColumn < picture.Width() && lastRow < picture.Height();
  int shown = 0;
  // Remembers how far the window is up to date, so nothing is sent twice: for 8 pixels with a
  // suspension before the sixth, it shows 5 and later 3.
  const auto show = [&](int to) {
    if (to <= shown) return;
    if (straight) {
      const int n = to - shown;
      windowSurface.ShowPlotted(picture, column + shown * stepColumn, row + shown * stepRow,
                                stepColumn == 1 ? n : 1, stepRow == 1 ? n : 1);
    }
    shown = to;
  };
  int k = 0;
  for (; k < count; ++k) {
    if ((k > 0 || testFirst) && !KeepPlotting(lock, [&] { show(k); })) break;
    const int x = column + k * stepColumn;
    const int y = row + k * stepRow;
    picture.SetPixel(x, y, colors[k]);
    if (!straight) windowSurface.SetPixel(x, y, colors[k]);
  }
  show(k);
  return k;
}

// k counts the pixels that passed their test. show draws those added since its last call, so
// drawPart may get an empty range, at the end or on a suspension before the first test has passed.
template <typename DrawPart>
int Fractal::PlotAfterTests(int count, DrawPart&& drawPart) {
  std::unique_lock<std::mutex> lock(drawingLock, std::defer_lock);
  if (!drawingLockHeld) lock.lock();
  // Every pixel's test first; the stores after, still under this hold of the
  // lock, so no one sees another order.
  int shown = 0;
  const auto show = [&](int to) {
    drawPart(shown, to);
    shown = to;
  };
  int k = 0;
  while (k < count && KeepPlotting(lock, [&] { show(k); })) ++k;
  show(k);
  return k;
}

int Fractal::PlotBlock(int column, int row, int columns, int rows, const Colorref* colors,
                       int count) {
  // The tests in the order of the columns.
  return PlotAfterTests(std::min(count, columns * rows), [&](int from, int to) {
    DrawBlockPart(column, row, rows, colors, from, to);
  });
}

void Fractal::DrawBlockPart(int column, int row, int rows, const Colorref* colors, int from,
                            int to) {
  // Whole columns as one block; a part of a column on its own.
  for (int k = from; k < to;) {
    const int j = k / rows;
    const int i = k % rows;
    // With 4 rows, pixels 2 to 10 go as the last 2 of column 0, the whole of column 1 and the
    // first 3 of column 2.
    const int whole = i == 0 ? (to - k) / rows : 0;
    const int w = whole > 0 ? whole : 1;
    const int h = whole > 0 ? rows : std::min(rows - i, to - k);
    picture.SetBlock(column + j, row + i, w, h, colors + k);
    windowSurface.ShowPlotted(picture, column + j, row + i, w, h);
    k += w * h;
  }
}

// For 4 x 3 pixels, diagonal 0 is the single pixel (0, 2), diagonal 2 starts at (0, 0) with 3
// pixels, and diagonal 4 starts at (2, 0) with 2.
Fractal::Diagonal Fractal::DiagonalAt(int d, int width, int height) {
  const int column = d < height ? 0 : d - height + 1;
  const int row = d < height ? height - 1 - d : 0;
  return {column, row, std::min(width - column, height - row)};
}

int Fractal::DiagonalPixels(int first, int diagonals, int width, int height) {
  int pixels = 0;
  for (int j = 0; j < diagonals; ++j) pixels += DiagonalAt(first + j, width, height).length;
  return pixels;
}

int Fractal::PlotDiagonals(int first, int diagonals, const Colorref* colors, int count,
                           DiagonalOffsets& offsets) {
  // base[j]: where diagonal j's colours begin less its first row, so that its
  // pixel in row r is colors[base[j] + r]; begin[j]: where they begin. Sized
  // exactly, as DrawDiagonalsPart searches the whole of begin.
  std::vector<int>& begin = offsets.begin;
  std::vector<int>& base = offsets.base;
  begin.resize(static_cast<std::size_t>(diagonals) + 1);
  base.resize(static_cast<std::size_t>(diagonals));
  begin[0] = 0;
  int rowEnd = 0;
  for (int j = 0; j < diagonals; ++j) {
    const Diagonal diagonal = DiagonalAt(first + j, width, height);
    const auto u = static_cast<std::size_t>(j);
    begin[u + 1] = begin[u] + diagonal.length;
    // In a 4 x 3 picture, diagonals 1 and 2 start in rows 1 and 0 with 2 and 3 pixels, so begin is
    // 0, 2, 5 and base is -1, 2.
    base[u] = begin[u] - diagonal.row;
    rowEnd = std::max(rowEnd, diagonal.row + diagonal.length);
  }
  const DiagonalBlock block{first, begin, base, rowEnd};
  // The tests in the order of the diagonals.
  return PlotAfterTests(std::min(count, begin.back()),
                        [&](int from, int to) { DrawDiagonalsPart(block, colors, from, to); });
}

void Fractal::DrawDiagonalsPart(const DiagonalBlock& block, const Colorref* colors, int from,
                                int to) {
  // PlotAfterTests passes an empty range when nothing new has passed; with to at 0, diagonalOf(-1)
  // would give index -1 below.
  if (to <= from) return;
  const std::vector<int>& begin = block.begin;
  const std::vector<int>& base = block.base;
  const int first = block.first;
  // The diagonals of the first and of the last pixel, and those pixels' rows.
  const auto diagonalOf = [&](int k) {
    // upper_bound finds the first diagonal that begins after pixel k, and the one before it holds
    // k: with begin 0, 2, 5, pixel 4 is in diagonal 1.
    return static_cast<int>(std::upper_bound(begin.begin(), begin.end(), k) - begin.begin()) - 1;
  };
  const int firstDiagonal = diagonalOf(from);
  const int lastDiagonal = diagonalOf(to - 1);
  const int firstRow = from - base[static_cast<std::size_t>(firstDiagonal)];
  const int lastRow = to - 1 - base[static_cast<std::size_t>(lastDiagonal)];
  // Later diagonals start no lower than earlier ones, so the last one has the topmost row, unless
  // the part lies within one diagonal.
  const int rowBegin = firstDiagonal == lastDiagonal
                           ? firstRow
                           : DiagonalAt(first + lastDiagonal, width, height).row;
  for (int r = rowBegin; r < block.rowEnd; ++r) {
    // Diagonal first + j crosses row r at column r + first + j - (height - 1).
    int a = std::max(firstDiagonal, height - 1 - r - first);
    // The lower bound a keeps the column at 0 or more, and this upper bound keeps it at width - 1
    // or less.
    int b = std::min(lastDiagonal, width + height - 2 - r - first);
    // The first and last diagonals may be only partly drawn: pixels before from lie above
    // firstRow, those after the part below lastRow.
    if (a == firstDiagonal && r < firstRow) ++a;
    if (b == lastDiagonal && r > lastRow) --b;
    if (a > b) continue;
    const int column = r + first + a - (height - 1);
    Colorref* out = picture.MutableRow(r) + column;
    for (int j = a; j <= b; ++j) out[j - a] = colors[base[static_cast<std::size_t>(j)] + r];
    windowSurface.ShowPlotted(picture, column, r, b - a + 1, 1);
  }
}

void Fractal::FillRectangle(const PixelRect& rect, Colorref color) {
  std::unique_lock<std::mutex> lock(drawingLock, std::defer_lock);
  if (!drawingLockHeld) lock.lock();
  windowSurface.FillRect(rect, color);
  picture.FillRect(rect, color);
}

void Fractal::CopyToWindow(const PixelRect& rect) {
  std::lock_guard<std::mutex> lock(drawingLock);
  ShowOnWindowLocked(rect);
}

// The caller holds drawingLock. Both edges count: left 10 and right 19 show 10 columns.
void Fractal::ShowOnWindowLocked(const PixelRect& rect) {
  windowSurface.ShowPicture(picture, rect.left, rect.top, rect.right - rect.left + 1,
                            rect.bottom - rect.top + 1);
}

void Fractal::PushZoomHistory() {
  // When the history is full the view is not recorded and the older entries stay.
  if (historyCount < historyCapacity) {
    history[historyCount] = view;
    ++historyCount;
  }
}

void Fractal::PopZoomHistory() {
  if (historyCount > 0) {
    --historyCount;
    view = history[historyCount];
  }
}

void Fractal::RebuildColorTable() {
  Colorref builtIn[kBuiltInColorCount];
  BuildBuiltInColors(builtIn);
  settings.ReadString(L"Palette", &palettePath, kPathCapacity * 2);
  const int count = palette.LoadFile(palettePath, kPaletteFileMaxColors);
  if (count == 0) palette.SetColors(builtIn, kBuiltInColorCount);
}

void Fractal::ZoomAtCenter(double factor) { ZoomAtPoint(view.centerX, view.centerY, factor); }

void Fractal::ZoomAtPoint(double x, double y, double factor) {
  // Stopped first, so that view does not change under a running Calculate.
  StopCalculation();
  PushZoomHistory();
  view.ZoomAbout(x, y, factor);
  StartCalculation();
}
