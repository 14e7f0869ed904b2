#pragma once
#include "engine/fractal_type_id.h"
#include "orbit/orbit_fractal.h"

// What sets one orbit type apart besides its map: its number, name, default
// parameters and default view.
struct OrbitTypeDefaults {
  FractalTypeId typeId;
  int nameStringId;
  double a, b, c;
  // The default view: the origin centred at one unit a pixel, or two corners.
  bool centredPixelView;
  PlaneRect corners;
};

// The part the seven maps share: identity and defaults, both from the
// type's OrbitTypeDefaults.
class OrbitMapFractal : public OrbitFractal {
 protected:
  OrbitMapFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
                  double initialC, const OrbitTypeDefaults& defaults);
  // The type's a, b and c.
  void ApplyDefaultParameters() override;
  bool DefaultCorners(PlaneRect* corners) const override;

 private:
  const OrbitTypeDefaults& defaults_;
};

class HopalongFractal final : public OrbitMapFractal {
 public:
  HopalongFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
                  double initialC);
  void Step() override;
};

class QuadruptwoFractal final : public OrbitMapFractal {
 public:
  QuadruptwoFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
                    double initialC);
  void Step() override;
};

class ThreeplyFractal final : public OrbitMapFractal {
 public:
  ThreeplyFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
                  double initialC);
  void StoreParameters(double newA, double newB, double newC) override;
  void Step() override;

  double cosB = 0;
  double sinABC = 0;

 private:
  void UpdateDerived();
};

class ChipFractal final : public OrbitMapFractal {
 public:
  ChipFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
              double initialC);
  void Step() override;
};

// Takes only a: b and c are always 0.
class MartinFractal final : public OrbitMapFractal {
 public:
  MartinFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
                double initialC);
  void StoreParameters(double newA, double newB, double newC) override;
  void Step() override;
};

// Takes a and b: c is always 0.
class HenonFractal final : public OrbitMapFractal {
 public:
  HenonFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
               double initialC);
  void StoreParameters(double newA, double newB, double newC) override;
  void Step() override;
};

// a and b are the starting point, which survives a restart: after a zoom
// the orbit goes on from where it was.
class GingerbreadmanFractal final : public OrbitMapFractal {
 public:
  GingerbreadmanFractal(WindowSurface& window, HostServices& host, double initialA, double initialB,
                        double initialC);
  void StoreParameters(double newA, double newB, double newC) override;
  void PrepareCalculation() override;
  void Step() override;
};
