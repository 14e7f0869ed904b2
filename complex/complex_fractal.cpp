#include "complex/complex_fractal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "complex/complex_parameter_text.h"
#include "resources/strings.h"

namespace {

unsigned AddCapped(unsigned byte, unsigned amount) {
  return byte + amount > 255u ? 255u : byte + amount;
}
unsigned SubFloored(unsigned byte, unsigned amount) { return byte > amount ? byte - amount : 0u; }

}  // namespace

Colorref Lighten(Colorref color, unsigned amount) {
  return MakeRgb(AddCapped(RedOf(color), amount), AddCapped(GreenOf(color), amount),
                 AddCapped(BlueOf(color), amount));
}

Colorref Darken(Colorref color, unsigned amount) {
  return MakeRgb(SubFloored(RedOf(color), amount), SubFloored(GreenOf(color), amount),
                 SubFloored(BlueOf(color), amount));
}

ComplexFractal::ComplexFractal(WindowSurface& window, HostServices& host) : Fractal(window, host) {
  typeName = L"Complex";
}

std::wstring ComplexFractal::LoadTypeName(int stringId, int capacity) {
  if (capacity <= 0) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity), L'\0');
  LoadStringInto(stringId, buffer.data(), capacity);
  return std::wstring(buffer.data());
}

ComplexFractal::~ComplexFractal() {
  // Calculate runs on the thread through the virtual operations, so the thread must
  // be gone before any part of the object is destroyed; the concrete types do
  // the same in their own destructors, which run first.
  EndCalculationThread();
}

void ComplexFractal::ClearSurface() {
  // A new picture is painted over the old one.
}

void ComplexFractal::SetMethod(int newMethod) { method = newMethod; }

void ComplexFractal::SetComplexParameters(int newMaxIterations, double newReal0, double newImag0,
                                          bool newIntegerAlgorithm) {
  StopCalculation();
  SetMaxIterations(newMaxIterations);
  SetReal0(newReal0);
  SetImag0(newImag0);
  integerAlgorithm = newIntegerAlgorithm;
  StartCalculation();
}

void ComplexFractal::SetMaxIterations(int n) {
  if (n >= 1) maxIterations = n;
}

void ComplexFractal::SetReal0(double value) { real0 = value; }
void ComplexFractal::SetImag0(double value) { imag0 = value; }

ComplexParameters ComplexFractal::Parameters() const {
  ComplexParameters p;
  p.corners = view.Corners();
  p.maxIterations = maxIterations;
  p.real0 = real0;
  p.imag0 = imag0;
  p.integerAlgorithm = integerAlgorithm ? 1 : 0;
  p.method = method.load();
  p.reliefAmount = reliefAmount.load();
  return p;
}

void ComplexFractal::ApplyParameters(const ComplexParameters& p) {
  view.SetCorners(p.corners);
  ApplyAllButView(p);
}

void ComplexFractal::ApplyAllButView(const ComplexParameters& p) {
  SetMaxIterations(p.maxIterations);
  SetReal0(p.real0);
  SetImag0(p.imag0);
  integerAlgorithm = p.integerAlgorithm != 0;
  SetMethod(p.method);
  // Outside 0 to 255 the amount wraps: 300 gives 44.
  reliefAmount = static_cast<std::uint8_t>(static_cast<unsigned>(p.reliefAmount) & 0xFFu);
}

void ComplexFractal::SetParameters(const ComplexParameters& p) {
  StopCalculation();
  ApplyAllButView(p);
  // The stop stored the old text; the new one is stored at once, as it
  // always was, not only at the next stop.
  SaveParameters();
  StartCalculation();
}

bool ComplexFractal::ApplyParameterText(const std::wstring& text) {
  ComplexParameters p;
  if (!ParseComplexParameterText(text, &p)) return false;
  ApplyParameters(p);
  return true;
}

bool ComplexFractal::LoadParameters() {
  std::wstring text;
  if (!ReadParameterText(&text)) return false;
  ComplexParameters p;
  if (!ParseComplexParameterText(text, &p)) return true;  // ignored without a message
  StopCalculation();
  ApplyParameters(p);
  StartCalculation();
  return true;
}

bool ComplexFractal::SaveParameters() {
  const std::wstring text = FormatComplexParameterText(Parameters());
  return settings.WriteString(typeName.c_str(), text.c_str());
}

CountColors::CountColors(const Palette& palette, int maxIterations)
    : maxIterations_(maxIterations) {
  fallback_ = palette.fallbackColor;
  if (palette.colors && palette.colorCount > 0) {
    colors_ = palette.colors.get();
    count_ = static_cast<std::uint64_t>(palette.colorCount);
    multiplier_ = ~std::uint64_t{0} / count_ + 1;
  }
}

int ComplexFractal::IterateRun(const double* x, const double* y, int count, int* counts) {
  for (int k = 0; k < count; ++k) counts[k] = IteratePoint(x[k], y[k]);
  return count;
}

double ComplexFractal::ShareDone() const {
  const double total = static_cast<double>(width) * static_cast<double>(height);
  if (total <= 0) return 1.0;
  // Pixels recomputed by thin Tesseral quadrants count twice.
  const double share = static_cast<double>(pixelsDone.load(std::memory_order_relaxed)) / total;
  return share < 1.0 ? share : 1.0;
}

int ComplexFractal::Calculate() {
  pixelsDone.store(0, std::memory_order_relaxed);
  countColors_ = CountColors(palette, maxIterations);
  work_.Reserve(RunLength());
  const int order = method.load();
  if (calculationThreads > 1) {
    CalculateInParallel(order);
    return 0;
  }
  switch (order) {
    case kRelief:
      CalculateRelief();
      break;
    case kTesseral:
      TesseralArea(0, 0, width, height);
      break;
    default:
      CalculateSimple();
      break;
  }
  return 0;
}

void ComplexFractal::RunWork::Grow(std::size_t length) {
  if (counts.size() >= length) return;
  x.resize(length);
  y.resize(length);
  counts.resize(length);
}

void ComplexFractal::RunWork::Reserve(std::size_t length) {
  // The thin Tesseral quadrants reach one pixel past a side.
  const std::size_t longest = length + 2;
  x.resize(longest);
  y.resize(longest);
  counts.resize(longest);
  colors.resize(longest);
}

std::size_t ComplexFractal::RunLength() const {
  // A Tesseral border is computed in one call.
  const std::size_t border =
      2 * (static_cast<std::size_t>(width) + static_cast<std::size_t>(height));
  // A call takes at most kColumnsPerCall columns, diagonals no longer than a
  // column, and never more pixels than the picture has: a narrow picture's
  // buffers stay as small as a wide one's.
  const std::size_t columns =
      static_cast<std::size_t>(std::min(kColumnsPerCall, width)) * static_cast<std::size_t>(height);
  return border > columns ? border : columns;
}

int ComplexFractal::ComputeColumns(int first, int columns, RunWork& work) {
  return ComputePixels(first * height, columns * height, work);
}

int ComplexFractal::ComputePixels(int first, int count, RunWork& work) {
  if (count <= 0) return 0;
  int column = first / height;
  int row = first % height;
  double x = view.PlaneX(column);
  for (int k = 0; k < count; ++k) {
    work.x[k] = x;
    work.y[k] = view.PlaneY(row);
    if (++row == height) {
      row = 0;
      x = view.PlaneX(++column);
    }
  }
  return IterateRun(work.x.data(), work.y.data(), count, work.counts.data());
}

void ComplexFractal::RunPoints(const PixelRun& run, RunWork& work, int offset) const {
  double* x = &work.x[static_cast<std::size_t>(offset)];
  double* y = &work.y[static_cast<std::size_t>(offset)];
  for (int k = 0; k < run.length; ++k) {
    x[k] = view.PlaneX(run.column + k * run.stepColumn);
    y[k] = view.PlaneY(run.row + k * run.stepRow);
  }
}

int ComplexFractal::PaintRun(const PixelRun& run, const int* counts, int computed, bool testFirst,
                             RunWork& work) {
  Colorref* colors = work.colors.data();
  for (int k = 0; k < computed; ++k) colors[k] = countColors_(counts[k]);
  const int plotted =
      PlotRun(run.column, run.row, run.stepColumn, run.stepRow, colors, computed, testFirst);
  AddPlotted(counts, plotted, work);
  return plotted;
}

int ComplexFractal::ComputeDiagonals(int first, int diagonals, RunWork& work) {
  int count = 0;
  for (int j = 0; j < diagonals; ++j) {
    const Diagonal d = DiagonalAt(first + j, width, height);
    const PixelRun run{d.column, d.row, 1, 1, d.length};
    RunPoints(run, work, count);
    count += d.length;
  }
  if (count <= 0) return 0;
  return IterateRun(work.x.data(), work.y.data(), count, work.counts.data());
}

int ComplexFractal::PaintDiagonals(int first, int diagonals, const int* counts, int computed,
                                   RunWork& work) {
  Colorref* colors = work.colors.data();
  const unsigned amount = reliefAmount.load(std::memory_order_relaxed);
  // Against the previous pixel of the diagonal; the first is never shaded.
  int k = 0;
  for (int j = 0; j < diagonals && k < computed; ++j) {
    const int end = std::min(computed, k + DiagonalAt(first + j, width, height).length);
    for (const int start = k; k < end; ++k) {
      const int n = counts[k];
      Colorref color = countColors_(n);
      if (k > start && n < maxIterations) {
        if (n > counts[k - 1]) {
          color = Lighten(color, amount);
        } else if (n < counts[k - 1]) {
          color = Darken(color, amount);
        }
      }
      colors[k] = color;
    }
  }
  const int plotted = PlotDiagonals(first, diagonals, colors, computed, work.diagonalOffsets);
  AddPlotted(counts, plotted, work);
  return plotted;
}

int ComplexFractal::PaintColumns(int first, int columns, const int* counts, int computed,
                                 RunWork& work) {
  Colorref* colors = work.colors.data();
  for (int p = 0; p < computed; ++p) colors[p] = countColors_(counts[p]);
  const int plotted = PlotBlock(first, 0, columns, height, colors, computed);
  AddPlotted(counts, plotted, work);
  return plotted;
}

void ComplexFractal::AddPlotted(const int* counts, int plotted, RunWork& work) {
  std::uint32_t sum = 0;
  for (int k = 0; k < plotted; ++k) sum += static_cast<std::uint32_t>(counts[k]);
  const auto n = static_cast<std::uint32_t>(plotted);
  AddDone(n, sum, n, work);
}

void ComplexFractal::AddDone(std::uint32_t plotted, std::uint32_t iterationSum,
                             std::uint32_t pixels, RunWork& work) {
  if (work.shared) {
    // Wrapping sums, as the counters themselves wrap.
    work.pendingPoints += plotted;
    work.pendingIterations += iterationSum;
    work.pendingPixels += pixels;
    // Often enough for the progress line.
    constexpr std::uint32_t kFlushPixels = 16384;
    if (work.pendingPixels >= kFlushPixels) FlushDone(work);
    return;
  }
  AddStatistics(plotted, iterationSum);
  pixelsDone.store(pixelsDone.load(std::memory_order_relaxed) + pixels, std::memory_order_relaxed);
}

void ComplexFractal::FlushDone(RunWork& work) {
  points.fetch_add(work.pendingPoints, std::memory_order_relaxed);
  iterations.fetch_add(work.pendingIterations, std::memory_order_relaxed);
  pixelsDone.fetch_add(work.pendingPixels, std::memory_order_relaxed);
  work.pendingPoints = work.pendingIterations = work.pendingPixels = 0;
}

void ComplexFractal::CalculateSimple() {
  // Sized by NextPixelsPerCall: a call may end inside a column. It starts
  // small, as the first pixels may be the slowest.
  const int pixels = width * height;
  const int fewest = std::min(kFewestPixelsPerCall, height);
  const int most = kColumnsPerCall * height;
  int pixelsPerCall = fewest;
  for (int first = 0; first < pixels;) {
    int count = std::min(pixelsPerCall, pixels - first);
    // A call of a column or more ends where a column does, so that the calls
    // after it draw whole columns as one block.
    const int end = first + count;
    if (count >= height && end < pixels) count = end - end % height - first;
    const int computed = ComputePixels(first, count, work_);
    // Whole columns as one block, a piece of a column as one run down it.
    for (int k = 0; k < count;) {
      const int column = (first + k) / height;
      const int row = (first + k) % height;
      const int* counts = &work_.counts[static_cast<std::size_t>(k)];
      const int columns = row == 0 ? (count - k) / height : 0;
      const int length = columns > 0 ? columns * height : std::min(height - row, count - k);
      const int done = std::clamp(computed - k, 0, length);
      const int plotted = columns > 0
                              ? PaintColumns(column, columns, counts, done, work_)
                              : PaintRun({column, row, 0, 1, length}, counts, done, true, work_);
      if (plotted < length) return;
      k += length;
    }
    first += count;
    pixelsPerCall = NextPixelsPerCall(work_.counts.data(), computed, count, fewest, most);
  }
}

int ComplexFractal::NextPixelsPerCall(const int* counts, int computed, int count, int fewest,
                                      int most) {
  // As many pixels a call as take a few milliseconds, judged by the
  // iterations of the last call, so that the window still sees the picture
  // grow at every frame when the pixels are slow.
  constexpr std::uint64_t kCallIterations = std::uint64_t{1} << 22;
  std::uint64_t sum = 0;
  for (int k = 0; k < computed; ++k) sum += static_cast<std::uint64_t>(counts[k]);
  // Growing at most twofold: a cheap call says little about the pixels
  // after it, and one that guesses wrong holds the window for a while.
  const std::uint64_t perPixel = sum / static_cast<std::uint64_t>(std::max(count, 1)) + 1;
  const int limit = std::max(fewest, std::min(most, 2 * count));
  return static_cast<int>(std::clamp<std::uint64_t>(kCallIterations / perPixel,
                                                    static_cast<std::uint64_t>(fewest),
                                                    static_cast<std::uint64_t>(limit)));
}

void ComplexFractal::CalculateRelief() {
  // Whole diagonals, sized in pixels as Simple's calls: the corner diagonals
  // are short, so one call takes several of them.
  const int diagonalCount = width + height - 1;
  const int most = kColumnsPerCall * height;
  const int fewest = std::min(kFewestPixelsPerCall, most);
  int pixelsPerCall = fewest;
  for (int first = 0; first < diagonalCount;) {
    if (!KeepRunning()) return;
    int diagonals = 0;
    int pixels = 0;
    while (first + diagonals < diagonalCount) {
      const int length = DiagonalAt(first + diagonals, width, height).length;
      if (diagonals > 0 && pixels + length > pixelsPerCall) break;
      pixels += length;
      ++diagonals;
    }
    const int computed = ComputeDiagonals(first, diagonals, work_);
    if (PaintDiagonals(first, diagonals, work_.counts.data(), computed, work_) < pixels) return;
    first += diagonals;
    pixelsPerCall = NextPixelsPerCall(work_.counts.data(), computed, pixels, fewest, most);
  }
}

void ComplexFractal::TesseralArea(int x, int y, int w, int h) {
  TesseralAreaIn(work_, x, y, w, h, nullptr, 0);
}

ComplexFractal::Border ComplexFractal::BorderOf(int x, int y, int w, int h) {
  Border border{x, y, w, h};
  auto add = [&border](const PixelRun& edge, bool testFirst) {
    if (edge.length <= 0) return;
    border.edges[border.count] = edge;
    border.testFirst[border.count++] = testFirst;
    border.length += edge.length;
  };
  if (w == 1 && h == 1) {
    add({x, y, 0, 1, 1}, false);
  } else if (w == 1) {
    add({x, y, 0, 1, h}, true);
  } else if (h == 1) {
    add({x, y, 1, 0, w}, true);
  } else {
    // The first pixel (plotted without a stop test) and the left edge below
    // it, then the bottom (rightwards), right (downwards) and top (rightwards)
    // edges; the thin quadrants' edges may reach one pixel past a side.
    border.mayFill = true;
    add({x, y, 0, 1, h > 1 ? h : 1}, false);
    add({x + 1, y + h - 1, 1, 0, w - 1}, true);
    add({x + w - 1, y + 1, 0, 1, h - 2}, true);
    add({x + 1, y, 1, 0, w - 1}, true);
  }
  return border;
}

int ComplexFractal::ComputeBorders(const Border* borders, int count, RunWork& work, int base) {
  int total = 0;
  for (int b = 0; b < count; ++b) total += borders[b].length;
  work.Grow(static_cast<std::size_t>(base) + static_cast<std::size_t>(total));
  int offset = base;
  for (int b = 0; b < count; ++b) {
    for (int e = 0; e < borders[b].count; ++e) {
      RunPoints(borders[b].edges[e], work, offset);
      offset += borders[b].edges[e].length;
    }
  }
  const auto from = static_cast<std::size_t>(base);
  return base + IterateRun(&work.x[from], &work.y[from], total, &work.counts[from]);
}

bool ComplexFractal::PaintBorder(const Border& border, RunWork& work, int offset, int computedEnd) {
  if (border.count == 0) return true;
  const int* counts = &work.counts[static_cast<std::size_t>(offset)];
  const int first = counts[0];
  bool uniform = true;
  int k = 0;
  for (int e = 0; e < border.count; ++e) {
    const PixelRun& edge = border.edges[e];
    const int done = std::clamp(computedEnd - (offset + k), 0, edge.length);
    if (PaintRun(edge, counts + k, done, border.testFirst[e], work) < edge.length) {
      return true;
    }
    for (int j = 0; uniform && j < edge.length; ++j) uniform = counts[k + j] == first;
    k += edge.length;
  }
  if (!border.mayFill) return true;
  if (!uniform) return false;
  const int x = border.x, y = border.y, w = border.w, h = border.h;
  FillRectangle(PixelRect{x, y, x + w, y + h}, countColors_(first));
  if (w > 2 && h > 2) AddDone(0, 0, static_cast<std::uint32_t>((w - 2) * (h - 2)), work);
  return true;
}

void ComplexFractal::TesseralAreaIn(RunWork& work, int x, int y, int w, int h, TesseralQueue* queue,
                                    int base) {
  // The last quadrant's interior is taken by the loop instead of a call.
  while (w > 0 && h > 0) {
    const int hw = w / 2;
    const int rw = w - hw;
    const int hh = h / 2;
    const int rh = h - hh;
    // All four borders in one kernel call, so that its lanes stay busy; they
    // are plotted in their order, a border's interior before the next border,
    // and the counts of a border not plotted when a stop comes are dropped.
    const Border borders[4] = {BorderOf(x, y, hw, hh), BorderOf(x + hw, y, rw, hh),
                               BorderOf(x, y + hh, hw, rh), BorderOf(x + hw, y + hh, rw, rh)};
    const int computedEnd = ComputeBorders(borders, 4, work, base);
    const int above =
        base + borders[0].length + borders[1].length + borders[2].length + borders[3].length;
    int offset = base;
    for (int b = 0; b < 3; ++b) {
      const Border& q = borders[b];
      if (!PaintBorder(q, work, offset, computedEnd)) {
        if (!OfferToQueue(queue, q.x + 1, q.y + 1, q.w - 2, q.h - 2)) {
          TesseralAreaIn(work, q.x + 1, q.y + 1, q.w - 2, q.h - 2, queue, above);
        }
      }
      if (!KeepRunning()) return;
      offset += q.length;
    }
    if (PaintBorder(borders[3], work, offset, computedEnd)) return;
    x = x + hw + 1;
    y = y + hh + 1;
    w = rw - 2;
    h = rh - 2;
    if (OfferToQueue(queue, x, y, w, h)) return;
  }
}
