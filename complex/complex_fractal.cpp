#include "complex/complex_fractal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "complex/complex_parameter_text.h"
#include "resources/strings.h"

namespace {

// The largest text LoadParameters reads: 126 characters and the terminator.
constexpr std::uint32_t kParameterTextBytes = 255;

unsigned AddCapped(unsigned byte, unsigned amount) { return byte + amount > 255u ? 255u : byte + amount; }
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
  // Calculate runs on the thread through the virtual slots, so the thread must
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

bool ComplexFractal::LoadParameters() {
  std::wstring text;
  if (!settings.ReadString(typeName.c_str(), &text, kParameterTextBytes)) return false;
  ComplexParameters p;
  if (!ParseComplexParameterText(text, &p)) return true;  // ignored without a message

  StopCalculation();
  view.SetCorners(p.xmin, p.ymin, p.xmax, p.ymax);
  SetMaxIterations(p.maxIterations);
  SetReal0(p.real0);
  SetImag0(p.imag0);
  integerAlgorithm = p.integerAlgorithm != 0;
  SetMethod(p.method);
  reliefAmount = static_cast<std::uint8_t>(static_cast<unsigned>(p.reliefAmount) & 0xFFu);
  StartCalculation();
  return true;
}

bool ComplexFractal::SaveParameters() {
  ComplexParameters p;
  p.xmin = view.xmin;
  p.ymin = view.ymin;
  p.xmax = view.xmax;
  p.ymax = view.ymax;
  p.maxIterations = maxIterations;
  p.real0 = real0;
  p.imag0 = imag0;
  p.integerAlgorithm = integerAlgorithm ? 1 : 0;
  p.method = method.load();
  p.reliefAmount = reliefAmount.load();
  const std::wstring text = FormatComplexParameterText(p);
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
  // The longest run: a column, a row or an edge, plus the thin quadrants' overhang.
  const std::size_t longest = static_cast<std::size_t>(width > height ? width : height) + 2;
  runX_.resize(longest);
  runY_.resize(longest);
  runCounts_.resize(longest);
  runColors_.resize(longest);
  switch (method.load()) {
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

int ComplexFractal::DrawRun(const PixelRun& run, bool testFirst, Shading shading) {
  const int length = run.length;
  if (length <= 0) return 0;
  for (int k = 0; k < length; ++k) {
    runX_[k] = view.PlaneX(run.column + k * run.stepColumn);
    runY_[k] = view.PlaneY(run.row + k * run.stepRow);
  }
  const int computed = IterateRun(runX_.data(), runY_.data(), length, runCounts_.data());
  if (shading == Shading::kFlat) {
    for (int k = 0; k < computed; ++k) runColors_[k] = countColors_(runCounts_[k]);
  } else {
    // Against the previous pixel of the diagonal; the first is never shaded.
    for (int k = 0; k < computed; ++k) {
      const int n = runCounts_[k];
      Colorref color = countColors_(n);
      if (k > 0 && n < maxIterations) {
        const int previous = runCounts_[k - 1];
        if (n > previous) {
          color = Lighten(color, reliefAmount.load(std::memory_order_relaxed));
        } else if (n < previous) {
          color = Darken(color, reliefAmount.load(std::memory_order_relaxed));
        }
      }
      runColors_[k] = color;
    }
  }
  const int plotted = PlotRun(run.column, run.row, run.stepColumn, run.stepRow, runColors_.data(),
                              computed, testFirst);
  std::uint32_t sum = 0;
  for (int k = 0; k < plotted; ++k) sum += static_cast<std::uint32_t>(runCounts_[k]);
  AddStatistics(static_cast<std::uint32_t>(plotted), sum);
  pixelsDone.store(pixelsDone.load(std::memory_order_relaxed) + static_cast<std::uint32_t>(plotted),
                   std::memory_order_relaxed);
  return plotted;
}

bool ComplexFractal::RunCountsEqual(int from, int to, int n0) const {
  for (int k = from; k < to; ++k) {
    if (runCounts_[k] != n0) return false;
  }
  return true;
}

void ComplexFractal::CalculateSimple() {
  for (int column = 0; column < width; ++column) {
    if (DrawRun({column, 0, 0, 1, height}, true, Shading::kFlat) < height) return;
  }
}

void ComplexFractal::CalculateRelief() {
  const int last = width + height - 2;
  for (int d = 0; d <= last; ++d) {
    if (!KeepRunning()) return;
    const int column = d < height ? 0 : d - height + 1;
    const int row = d < height ? height - 1 - d : 0;
    const int length = std::min(width - column, height - row);
    if (DrawRun({column, row, 1, 1, length}, true, Shading::kRelief) < length) return;
  }
}

void ComplexFractal::TesseralArea(int x, int y, int w, int h) {
  // The last quadrant's interior is taken by the loop instead of a call.
  while (w > 0 && h > 0) {
    const int hw = w / 2;
    const int rw = w - hw;
    const int hh = h / 2;
    const int rh = h - hh;
    struct Quadrant {
      int x, y, w, h;
    };
    const Quadrant quadrants[3] = {{x, y, hw, hh}, {x + hw, y, rw, hh}, {x, y + hh, hw, rh}};
    for (const Quadrant& q : quadrants) {
      if (!TesseralBorder(q.x, q.y, q.w, q.h)) TesseralArea(q.x + 1, q.y + 1, q.w - 2, q.h - 2);
      if (!KeepRunning()) return;
    }
    if (TesseralBorder(x + hw, y + hh, rw, rh)) return;
    x = x + hw + 1;
    y = y + hh + 1;
    w = rw - 2;
    h = rh - 2;
  }
}

bool ComplexFractal::TesseralBorder(int x, int y, int w, int h) {
  if (w == 1 && h == 1) {
    DrawRun({x, y, 0, 1, 1}, false, Shading::kFlat);
    return true;
  }
  if (w == 1) {
    DrawRun({x, y, 0, 1, h}, true, Shading::kFlat);
    return true;
  }
  if (h == 1) {
    DrawRun({x, y, 1, 0, w}, true, Shading::kFlat);
    return true;
  }

  // The first pixel, without a stop test, and the left edge below it.
  const int left = h > 1 ? h : 1;
  if (DrawRun({x, y, 0, 1, left}, false, Shading::kFlat) < left) return true;
  const int n0 = runCounts_[0];
  bool uniform = RunCountsEqual(1, left, n0);
  // Bottom (rightwards), right (downwards) and top (rightwards) edges.
  const PixelRun edges[3] = {
      {x + 1, y + h - 1, 1, 0, w - 1}, {x + w - 1, y + 1, 0, 1, h - 2}, {x + 1, y, 1, 0, w - 1}};
  for (const PixelRun& edge : edges) {
    if (edge.length <= 0) continue;
    if (DrawRun(edge, true, Shading::kFlat) < edge.length) return true;
    uniform = uniform && RunCountsEqual(0, edge.length, n0);
  }
  if (!uniform) return false;
  FillRectangle(PixelRect{x, y, x + w, y + h}, countColors_(n0));
  if (w > 2 && h > 2) {
    const auto inside = static_cast<std::uint32_t>((w - 2) * (h - 2));
    pixelsDone.store(pixelsDone.load(std::memory_order_relaxed) + inside, std::memory_order_relaxed);
  }
  return true;
}
