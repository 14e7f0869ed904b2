#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/fractal.h"

// Orders of computing the pixels.
enum CalcMethod : int { kSimple = 0, kRelief = 1, kTesseral = 2 };

// Lighten: each of red, green and blue plus amount, capped at 255. Darken:
// minus amount, floored at 0. The top byte of the result is 0 in both.
Colorref Lighten(Colorref color, unsigned amount);
Colorref Darken(Colorref color, unsigned amount);

// The escape-time family: visits the surface's pixels in one of three orders,
// asks the concrete type for each pixel's iteration count, colours it and
// plots it at once. Owns the parameters both types share and their text in
// the settings. A class that overrides IteratePoint must end the thread in
// its own destructor (EndCalculationThread), before its part is destroyed.
class ComplexFractal : public Fractal {
 public:
  ComplexFractal(WindowSurface& window, HostServices& host);
  ~ComplexFractal() override;

  bool LoadParameters() override;
  bool SaveParameters() override;
  int Calculate() override;
  void ClearSurface() override;

  virtual void SetMethod(int newMethod);
  virtual int IteratePoint(double x, double y) = 0;
  virtual void SetComplexParameters(int newMaxIterations, double newReal0, double newImag0,
                                    bool newIntegerAlgorithm);
  virtual void SetMaxIterations(int n);
  virtual void SetReal0(double value);
  virtual void SetImag0(double value);

  // Black from maxIterations on, otherwise the palette's colour for n.
  Colorref IterationColor(int n) const {
    return n >= maxIterations ? kBlack : palette.ColorAt(static_cast<unsigned>(n));
  }

  // Tesseral: splits (x, y, w, h) into quadrants and recurses into those
  // whose border is not uniform.
  void TesseralArea(int x, int y, int w, int h);
  // Computes the border of (x, y, w, h); true when the rectangle is finished
  // (filled, too thin to have an interior, or the calculation is stopping).
  bool TesseralBorder(int x, int y, int w, int h);

  // method and reliefAmount are changed by the parameters dialog while a
  // calculation runs (Calculate reads method once, reliefAmount per shaded
  // pixel), hence atomic. The other fields change only while it is stopped.
  std::atomic<int> method{kRelief};
  std::atomic<std::uint8_t> reliefAmount{100};
  int maxIterations = 100;
  bool integerAlgorithm = true;
  double real0 = 0.0;
  double imag0 = 0.0;

 protected:
  // The type's name from the string table, cut to capacity characters with
  // the terminator, as the type constructors load it.
  static std::wstring LoadTypeName(int stringId, int capacity);

 private:
  // One point of every method but the stop test: iterate, count, return n.
  int ComputePixel(int column, int row) {
    const int n = IteratePoint(view.PlaneX(column), view.PlaneY(row));
    AddStatistics(1, static_cast<std::uint32_t>(n));
    return n;
  }
  void CalculateSimple();
  void CalculateRelief();
};
