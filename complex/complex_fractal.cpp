#include "complex/complex_fractal.h"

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

int ComplexFractal::Calculate() {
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

void ComplexFractal::CalculateSimple() {
  for (int column = 0; column < width; ++column) {
    for (int row = 0; row < height; ++row) {
      if (!KeepRunning()) return;
      PlotPixel(column, row, IterationColor(ComputePixel(column, row)));
    }
  }
}

void ComplexFractal::CalculateRelief() {
  const int last = width + height - 2;
  for (int d = 0; d <= last; ++d) {
    if (!KeepRunning()) return;
    int column = d < height ? 0 : d - height + 1;
    int row = d < height ? height - 1 - d : 0;
    bool first = true;
    int previous = 0;
    for (; column < width && row < height; ++column, ++row) {
      if (!KeepRunning()) return;
      const int n = ComputePixel(column, row);
      Colorref color = kBlack;
      if (n < maxIterations) {
        color = palette.ColorAt(static_cast<unsigned>(n));
        if (!first && n > previous) {
          color = Lighten(color, reliefAmount.load(std::memory_order_relaxed));
        } else if (!first && n < previous) {
          color = Darken(color, reliefAmount.load(std::memory_order_relaxed));
        }
      }
      PlotPixel(column, row, color);
      previous = n;
      first = false;
    }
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
    PlotPixel(x, y, IterationColor(ComputePixel(x, y)));
    return true;
  }
  if (w == 1) {
    for (int row = y; row <= y + h - 1; ++row) {
      if (!KeepRunning()) return true;
      PlotPixel(x, row, IterationColor(ComputePixel(x, row)));
    }
    return true;
  }
  if (h == 1) {
    for (int column = x; column <= x + w - 1; ++column) {
      if (!KeepRunning()) return true;
      PlotPixel(column, y, IterationColor(ComputePixel(column, y)));
    }
    return true;
  }

  const int n0 = ComputePixel(x, y);
  const Colorref c0 = IterationColor(n0);
  PlotPixel(x, y, c0);
  bool uniform = true;
  // One border pixel; false when the calculation is to stop.
  auto edgePixel = [&](int column, int row) {
    if (!KeepRunning()) return false;
    const int n = ComputePixel(column, row);
    PlotPixel(column, row, IterationColor(n));
    if (n != n0) uniform = false;
    return true;
  };
  for (int row = y + 1; row <= y + h - 1; ++row) {
    if (!edgePixel(x, row)) return true;
  }
  for (int column = x + 1; column <= x + w - 1; ++column) {
    if (!edgePixel(column, y + h - 1)) return true;
  }
  for (int row = y + 1; row <= y + h - 2; ++row) {
    if (!edgePixel(x + w - 1, row)) return true;
  }
  for (int column = x + 1; column <= x + w - 1; ++column) {
    if (!edgePixel(column, y)) return true;
  }
  if (!uniform) return false;
  FillRectangle(PixelRect{x, y, x + w, y + h}, c0);
  return true;
}
