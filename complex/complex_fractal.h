#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "complex/complex_parameter_text.h"
#include "engine/fractal.h"

// Orders of computing the pixels.
enum CalcMethod : int { kSimple = 0, kRelief = 1, kTesseral = 2 };

// Lighten: each of red, green and blue plus amount, capped at 255. Darken:
// minus amount, floored at 0. The top byte of the result is 0 in both.
Colorref Lighten(Colorref color, unsigned amount);
Colorref Darken(Colorref color, unsigned amount);

// The colour of an iteration count, as IterationColor gives it, with the
// palette index taken by a multiplication instead of a division (Lemire's
// remainder, exact for every 32-bit value).
class CountColors {
 public:
  CountColors() = default;
  CountColors(const Palette& palette, int maxIterations);
  Colorref operator()(int n) const {
    if (n >= maxIterations_) return kBlack;
    if (count_ == 0) return fallback_;
    const std::uint64_t low = multiplier_ * static_cast<std::uint32_t>(n);
    return colors_[static_cast<std::size_t>((static_cast<Wide>(low) * count_) >> 64)];
  }

 private:
  __extension__ typedef unsigned __int128 Wide;
  const Colorref* colors_ = nullptr;
  std::uint64_t count_ = 0;
  std::uint64_t multiplier_ = 0;
  Colorref fallback_ = kBlack;
  int maxIterations_ = 1;
};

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
  bool ApplyParameterText(const std::wstring& text) override;
  int Calculate() override;
  void ClearSurface() override;

  // The view and parameters as the parameter text holds them.
  ComplexParameters Parameters() const;
  // Applies them, neither stopping nor starting a calculation.
  void ApplyParameters(const ComplexParameters& parameters);
  // The parameters dialog's change: stops, applies all but the view (which
  // it does not edit, and which setting again could move), stores the new
  // text, starts again.
  void SetParameters(const ComplexParameters& parameters);

  virtual void SetMethod(int newMethod);
  virtual int IteratePoint(double x, double y) = 0;
  virtual void SetComplexParameters(int newMaxIterations, double newReal0, double newImag0,
                                    bool newIntegerAlgorithm);
  virtual void SetMaxIterations(int n);
  virtual void SetReal0(double value);
  virtual void SetImag0(double value);
  // The counts of a run of points into counts: count, or fewer when a stop
  // cut the run short (only the leading ones are then set). By default one
  // IteratePoint each; the types compute the whole run in one call.
  virtual int IterateRun(const double* x, const double* y, int count, int* counts);

  // Simple computes up to this many columns in one call, so that the
  // kernels' lanes stay busy past the end of a column, and the renderer's
  // workers take them as one task: sixteen pixels of a row fill a cache line.
  static constexpr int kColumnsPerCall = 16;
  // The calculation thread's Simple order hands the kernel at least this many
  // pixels a call (a column, when it is shorter), however slow they are; that
  // keeps the lanes busy for most of a call while the window still sees the
  // picture grow at every frame.
  static constexpr int kFewestPixelsPerCall = 128;

  // Threads that compute the picture; 1, the calculation thread alone, draws
  // in the order of the method. The renderer asks for more: the same picture
  // and statistics, drawn in another order by workers that draw at once
  // without the drawing lock, so the window surface must take pixels from
  // several threads (a MemorySurface does; the window's own surface does not).
  int calculationThreads = 1;

  // Pixels plotted or filled so far by the calculation; see ShareDone.
  std::atomic<std::uint32_t> pixelsDone{0};
  // The share of the surface done, 0 to 1, for a progress display.
  double ShareDone() const;

  // Black from maxIterations on, otherwise the palette's colour for n: the
  // reference that CountColors is tested against.
  Colorref IterationColor(int n) const {
    return n >= maxIterations ? kBlack : palette.ColorAt(static_cast<unsigned>(n));
  }

  // Tesseral: splits (x, y, w, h) into quadrants and recurses into those
  // whose border is not uniform.
  void TesseralArea(int x, int y, int w, int h);

  // method and reliefAmount are changed by the parameters dialog while a
  // calculation runs (Calculate reads method once, reliefAmount per block of
  // diagonals), hence atomic. The other fields change only while it is stopped.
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
  // ApplyParameters but for the view.
  void ApplyAllButView(const ComplexParameters& parameters);

 private:
  // A straight line of pixels computed and drawn as one: a column, a
  // diagonal, or a row or column of a border.
  struct PixelRun {
    int column, row, stepColumn, stepRow, length;
  };
  // One thread's buffers for its runs. The calculation thread alone writes
  // the statistics plainly; several workers (shared) add to them atomically.
  struct RunWork {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int> counts;
    std::vector<Colorref> colors;
    DiagonalOffsets diagonalOffsets;
    bool shared = false;
    // A worker's figures not yet added to the shared ones: adding each run's
    // at once would have every worker contend for the same counters.
    std::uint32_t pendingPoints = 0;
    std::uint32_t pendingIterations = 0;
    std::uint32_t pendingPixels = 0;
    void Reserve(std::size_t length);
    // At least length points and counts (Tesseral stacks its levels' borders).
    void Grow(std::size_t length);
  };
  // A Tesseral border's edges in plotting order, with their stop tests; only a
  // border of both sides above one has an interior that may be filled.
  struct Border {
    int x, y, w, h;
    PixelRun edges[4]{};
    bool testFirst[4]{};
    int count = 0;
    int length = 0;
    bool mayFill = false;
  };
  struct TesseralQueue;

  // The length of a thread's buffers: the longest run or a call's columns.
  std::size_t RunLength() const;
  // The plane points of a run into work.x and work.y from offset on.
  void RunPoints(const PixelRun& run, RunWork& work, int offset) const;
  // The counts of columns first ... first + columns - 1, whole columns one
  // after the other, into work.counts; returns how many were computed.
  int ComputeColumns(int first, int columns, RunWork& work);
  // The same for count pixels in that order (down each column, column after
  // column) from pixel first = column * height + row on.
  int ComputePixels(int first, int count, RunWork& work);
  // Colours and plots the computed pixels of a run (PlotRun's stop tests) and
  // counts the plotted ones in the statistics; a pixel computed but not
  // plotted is dropped. Returns how many were plotted.
  int PaintRun(const PixelRun& run, const int* counts, int computed, bool testFirst, RunWork& work);
  // Colours and plots (PlotBlock) the first `computed` pixels of the columns
  // first ... first + columns - 1, whose counts are counts[], and counts the
  // plotted ones. Returns how many were plotted.
  int PaintColumns(int first, int columns, const int* counts, int computed, RunWork& work);
  // Relief: the counts of the diagonals first ... first + diagonals - 1, one
  // after the other, into work.counts; returns how many were computed.
  int ComputeDiagonals(int first, int diagonals, RunWork& work);
  // Shades each of those diagonals against its previous pixel and plots them
  // (PlotDiagonals), counting the plotted ones. Returns how many were plotted.
  int PaintDiagonals(int first, int diagonals, const int* counts, int computed, RunWork& work);
  // The pixels of the next call: as many as took a few milliseconds in the
  // last one (count pixels, of which computed have counts), at most twice
  // as many, between fewest and most.
  static int NextPixelsPerCall(const int* counts, int computed, int count, int fewest, int most);
  void AddDone(std::uint32_t plotted, std::uint32_t iterationSum, std::uint32_t pixels,
               RunWork& work);
  // AddDone for the first `plotted` pixels of a run or block, whose counts
  // are counts[]: each one point, its count's iterations and a pixel done.
  void AddPlotted(const int* counts, int plotted, RunWork& work);
  // Adds a worker's pending figures to the shared ones.
  void FlushDone(RunWork& work);
  // queue, when given, takes the larger interiors for other workers.
  // Counts from work's index base on are this level's; deeper levels use
  // those above them.
  void TesseralAreaIn(RunWork& work, int x, int y, int w, int h, TesseralQueue* queue, int base);
  static Border BorderOf(int x, int y, int w, int h);
  // The counts of the borders' pixels, one after the other from index base;
  // returns the index after the last one computed.
  int ComputeBorders(const Border* borders, int count, RunWork& work, int base);
  // Plots the border whose counts start at offset (PaintRun's stop tests) and
  // fills a uniform one; true when the rectangle is finished (filled, too thin
  // to have an interior, or stopped).
  bool PaintBorder(const Border& border, RunWork& work, int offset, int computedEnd);
  void CalculateSimple();
  void CalculateRelief();
  // The renderer's calculation on calculationThreads workers
  // (parallel_calculation.cpp).
  void CalculateInParallel(int order);
  // Relief: blocks of consecutive diagonals.
  void CalculateDiagonalsInParallel();
  // Runs compute on calculationThreads workers, each with its own RunWork,
  // and waits for them.
  void OnWorkers(const std::function<void(RunWork&)>& compute);
  // Workers take slices of up to kColumnsPerCall of [0, total) in turn, until
  // none is left, the calculation stops or slice(first, count, work) is false.
  void OnSlices(int total, const std::function<bool(int, int, RunWork&)>& slice);
  // Simple: blocks of adjacent columns, each drawn a row at a time.
  void CalculateColumnsInParallel();
  void CalculateTesseralInParallel();
  // Hands the interior (x, y, w, h) to queue when there is one and the
  // interior is worth a task of its own; false leaves it to the caller.
  bool OfferToQueue(TesseralQueue* queue, int x, int y, int w, int h);

  CountColors countColors_;
  RunWork work_;
};