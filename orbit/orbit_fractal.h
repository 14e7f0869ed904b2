#pragma once
#include <atomic>
#include <cstdint>

#include "engine/colors.h"
#include "engine/fractal.h"
#include "orbit/orbit_parameter_text.h"

// The shared part of the orbit types: the three parameters, the current
// point, the plotting loop and its colour sequence, and the stored parameter
// text. A concrete type supplies Step and its defaults.
class OrbitFractal : public Fractal {
 public:
  static constexpr std::int32_t kDefaultPointsPerColor = 5000;

  OrbitFractal(WindowSurface& window, HostServices& host, double a, double b, double c);
  // Owners hold a FractalPtr, which ends the thread before the map that Step
  // belongs to unwinds; this only covers objects built on the stack.
  ~OrbitFractal() override;

  bool LoadParameters() override;
  bool SaveParameters() override;
  bool ApplyParameterText(const std::wstring& text) override;
  int Calculate() override;
  void PrepareCalculation() override;

  // The view, parameters and colour options as the parameter text holds them.
  OrbitParameters Parameters();
  // Applies them under the type's rules, neither stopping nor starting a
  // calculation.
  void ApplyParameters(const OrbitParameters& parameters);
  // The parameters dialog's change: stops, applies all but the view (which
  // it does not edit, and which setting again could move), starts again.
  void SetParameters(const OrbitParameters& parameters);

  // The family's own operations.
  // Stops, stores a, b and c under the type's rules, starts again.
  void SetParameters(double newA, double newB, double newC);
  virtual double GetX() { return x; }
  virtual double GetY() { return y; }
  virtual void Step() = 0;
  virtual int GetPointsPerColor() { return pointsPerColor.load(std::memory_order_relaxed); }
  virtual void SetPointsPerColor(int n) { pointsPerColor.store(n, std::memory_order_relaxed); }

  double a = 0;
  double b = 0;
  double c = 0;
  double x = 0;
  double nextX = 0;
  double y = 0;
  std::int32_t pointsInColor = 0;
  std::int32_t colorIndex = 0;
  Colorref currentColor = kBlack;
  // The parameters dialog changes it while the calculation thread reads it.
  std::atomic<std::int32_t> pointsPerColor{kDefaultPointsPerColor};

  // For the command-line renderer, which needs a calculation that ends: 0 is
  // the program's endless orbit; otherwise Calculate clears `running` and
  // returns once `points` reaches this count, as if StopCalculation had been
  // called (so no completion alarm sounds).
  std::uint32_t pointLimit = 0;

 protected:
  // Stores the parameters without stopping or starting; a type whose
  // parameters have rules or derived values applies them here.
  virtual void StoreParameters(double newA, double newB, double newC) {
    a = newA;
    b = newB;
    c = newC;
  }
  // Resets the colour sequence; PrepareCalculation also resets the point.
  void ResetColors();
  // ApplyParameters but for the view.
  void ApplyAllButView(const OrbitParameters& parameters);

 private:
  void NextColor();
};
