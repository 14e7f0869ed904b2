// The renderer's calculation on several workers. Simple and Relief: the
// workers take blocks of columns or of diagonals in turn and draw them.
// Tesseral: the rectangles left after a non-uniform border are independent (each draws only inside
// itself, and a thin quadrant's overhang only repeats the colours of its parent's finished border),
// so workers take them from a queue. The picture and the statistics are those of one thread, the
// order of drawing is not.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "complex/complex_fractal.h"

namespace {
// Smaller interiors stay with the worker that found them.
constexpr int kQueuedAreaPixels = 32 * 32;

}  // namespace

struct ComplexFractal::TesseralQueue {
  struct Area {
    int x, y, w, h;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Area> areas;
  int busy = 0;  // areas taken and not yet done

  void Push(const Area& area) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      areas.push_back(area);
    }
    changed.notify_one();
  }
  // Waits for an area; false when none is left and none is being worked on,
  // or when the calculation is stopping.
  bool Take(Area* area, const std::atomic<bool>& running) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return !areas.empty() || busy == 0 || !running.load(); });
    if (areas.empty() || !running.load()) return false;
    *area = areas.front();
    areas.pop_front();
    ++busy;
    return true;
  }
  void Done() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      --busy;
    }
    changed.notify_all();
  }
};

bool ComplexFractal::OfferToQueue(TesseralQueue* queue, int x, int y, int w, int h) {
  if (queue == nullptr || w <= 0 || h <= 0 || w * h < kQueuedAreaPixels) return false;
  queue->Push({x, y, w, h});
  return true;
}

void ComplexFractal::CalculateInParallel(int order) {
  if (order == kTesseral) {
    CalculateTesseralInParallel();
    return;
  }
  if (order != kRelief) {
    CalculateColumnsInParallel();
    return;
  }
  CalculateDiagonalsInParallel();
}

void ComplexFractal::OnWorkers(const std::function<void(RunWork&)>& compute) {
  auto run = [&] {
    RunWork work;
    work.shared = true;
    work.Reserve(RunLength());
    compute(work);
    FlushDone(work);
  };
  // The workers draw disjoint pixels (a thin Tesseral quadrant reaches only
  // into its own area's border, drawn before the area was queued), so they
  // need not take the lock in turn: this thread holds it for them all.
  std::lock_guard<std::mutex> hold(DrawingLock());
  drawingLockHeld = true;
  std::vector<std::thread> workers;
  for (int t = 1; t < calculationThreads; ++t) workers.emplace_back(run);
  run();
  for (std::thread& t : workers) t.join();
  drawingLockHeld = false;
}

void ComplexFractal::OnSlices(int total, const std::function<bool(int, int, RunWork&)>& slice) {
  std::atomic<int> next{0};
  OnWorkers([&](RunWork& work) {
    for (;;) {
      const int first = next.fetch_add(kColumnsPerCall, std::memory_order_relaxed);
      if (first >= total || !running.load(std::memory_order_relaxed)) return;
      if (!slice(first, std::min(kColumnsPerCall, total - first), work)) return;
    }
  });
}

void ComplexFractal::CalculateColumnsInParallel() {
  OnSlices(width, [&](int first, int columns, RunWork& work) {
    const int pixels = columns * height;
    return ComputeColumns(first, columns, work) >= pixels &&
           PaintColumns(first, columns, work.counts.data(), pixels, work) >= pixels;
  });
}

void ComplexFractal::CalculateDiagonalsInParallel() {
  // The diagonals are disjoint and a diagonal's colours depend on its own
  // counts only, so each worker draws what it computed: no thread waits for
  // another. A task of as many diagonals as Simple's of columns fits the
  // buffers, however long the diagonals.
  OnSlices(width + height - 1, [&](int first, int diagonals, RunWork& work) {
    const int pixels = DiagonalPixels(first, diagonals, width, height);
    const int computed = ComputeDiagonals(first, diagonals, work);
    return PaintDiagonals(first, diagonals, work.counts.data(), computed, work) >= pixels;
  });
}

void ComplexFractal::CalculateTesseralInParallel() {
  TesseralQueue queue;
  queue.Push({0, 0, width, height});
  OnWorkers([&](RunWork& work) {
    TesseralQueue::Area area{};
    while (queue.Take(&area, running)) {
      TesseralAreaIn(work, area.x, area.y, area.w, area.h, &queue, 0);
      queue.Done();
    }
    // A stop wakes the others.
    queue.changed.notify_all();
  });
}
