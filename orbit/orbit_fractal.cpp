#include "orbit/orbit_fractal.h"

#include <cmath>

#include "engine/random.h"
#include "orbit/orbit_parameter_text.h"

namespace {

// 1/32767 as the platform's run-time library rounds it.
constexpr double kInverseRandomMax = 3.051850947599719e-05;

unsigned RandomChannel() {
  const int r = NextRandom();
  return static_cast<unsigned>((static_cast<double>(r) * 255.0) * kInverseRandomMax);
}

// Two's-complement increment: these counters wrap on long runs instead of
// overflowing.
std::int32_t WrappingIncrement(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

}  // namespace

OrbitFractal::OrbitFractal(WindowSurface& window, HostServices& host, double newA, double newB,
                           double newC)
    : Fractal(window, host) {
  typeName = L"Orbit";
  pointsPerColor = kDefaultPointsPerColor;
  OrbitFractal::PrepareCalculation();
  OrbitFractal::StoreParameters(newA, newB, newC);
}

OrbitFractal::~OrbitFractal() { EndCalculationThread(); }

void OrbitFractal::ResetColors() {
  pointsInColor = 0;
  colorIndex = 0;
  currentColor = palette.ColorAt(0);
}

void OrbitFractal::PrepareCalculation() {
  x = 0.0;
  y = 0.0;
  ResetColors();
}

void OrbitFractal::SetParameters(double newA, double newB, double newC) {
  StopCalculation();
  StoreParameters(newA, newB, newC);
  StartCalculation();
}

void OrbitFractal::NextColor() {
  if (randomColor.load(std::memory_order_relaxed)) {
    // Three draws in this order: red, green, blue.
    const unsigned red = RandomChannel();
    const unsigned green = RandomChannel();
    const unsigned blue = RandomChannel();
    currentColor = MakeRgb(red, green, blue);
  } else {
    currentColor = palette.ColorAt(static_cast<unsigned>(colorIndex));
  }
  colorIndex = WrappingIncrement(colorIndex);
}

int OrbitFractal::Calculate() {
  // Points drawn under one hold of the drawing lock: taking it for each
  // point cost as much as a step. Longer holds made the window's copy wait
  // for milliseconds (the lock is taken again at once, before a waiting
  // thread wakes); sixteen points keep that wait under a tenth of one. A
  // suspension waits with the lock released.
  constexpr int kPointsPerHold = 16;
  std::unique_lock<std::mutex> lock(DrawingLock(), std::defer_lock);
  int held = 0;
  for (;;) {
    if (suspended.load(std::memory_order_relaxed)) {
      if (lock.owns_lock()) lock.unlock();
      if (!KeepRunning()) break;
    } else if (!running.load(std::memory_order_relaxed)) {
      break;
    }
    if (!lock.owns_lock()) {
      lock.lock();
      held = 0;
    }
    Step();
    PixelPoint pixel;
    // A point off the integer grid (NaN, infinite, huge) is not drawn but counts.
    if (view.PlaneToPixel(x, y, &pixel)) PlotPixelHeld(pixel.x, pixel.y, currentColor);
    if (++held == kPointsPerHold) lock.unlock();
    AddStatistics(1, 1);
    pointsInColor = WrappingIncrement(pointsInColor);
    if (pointsInColor > GetPointsPerColor()) {
      pointsInColor = 0;
      NextColor();
    }
    if (pointLimit != 0 && points.load(std::memory_order_relaxed) >= pointLimit) {
      running = false;
      break;
    }
  }
  return 0;
}

OrbitParameters OrbitFractal::Parameters() {
  OrbitParameters parameters{};
  parameters.corners = view.Corners();
  parameters.a = a;
  parameters.b = b;
  parameters.c = c;
  parameters.pointsPerColor = static_cast<unsigned>(GetPointsPerColor());
  parameters.randomColor = randomColor.load() ? 1u : 0u;
  return parameters;
}

void OrbitFractal::ApplyParameters(const OrbitParameters& parameters) {
  view.SetCorners(parameters.corners);
  ApplyAllButView(parameters);
}

void OrbitFractal::ApplyAllButView(const OrbitParameters& parameters) {
  SetPointsPerColor(static_cast<int>(parameters.pointsPerColor));
  randomColor = parameters.randomColor != 0;
  StoreParameters(parameters.a, parameters.b, parameters.c);
}

void OrbitFractal::SetParameters(const OrbitParameters& parameters) {
  StopCalculation();
  ApplyAllButView(parameters);
  StartCalculation();
}

bool OrbitFractal::ApplyParameterText(const std::wstring& text) {
  OrbitParameters parameters{};
  if (!ParseOrbitParameterText(text, &parameters)) return false;
  ApplyParameters(parameters);
  return true;
}

bool OrbitFractal::SaveParameters() {
  const std::wstring text = FormatOrbitParameterText(Parameters());
  // A failed write is not reported.
  settings.WriteString(typeName.c_str(), text.c_str());
  return true;
}

bool OrbitFractal::LoadParameters() {
  std::wstring text;
  if (!ReadParameterText(&text)) return false;
  OrbitParameters parameters{};
  // A value that is there but not nine fields keeps what the constructor set.
  if (!ParseOrbitParameterText(text, &parameters)) return true;
  StopCalculation();
  ApplyParameters(parameters);
  StartCalculation();
  return true;
}
