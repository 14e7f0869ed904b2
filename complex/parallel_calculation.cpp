// The renderer's calculation on several workers. Simple and Relief: the
// workers compute whole runs (columns, diagonals) ahead and the calculation
// thread draws them in the method's order, so the drawing calls are those of
// one thread. Tesseral: the rectangles left after a non-uniform border are
// independent (each draws only inside itself, and a thin quadrant's
// overhang only repeats the colours of its parent's finished border), so
// workers take them from a queue; the picture and the statistics are those
// of one thread, the order of drawing is not.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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
  std::vector<PixelRun> runs;
  if (order == kRelief) {
    for (int d = 0; d <= width + height - 2; ++d) {
      const int column = d < height ? 0 : d - height + 1;
      const int row = d < height ? height - 1 - d : 0;
      runs.push_back({column, row, 1, 1, std::min(width - column, height - row)});
    }
  } else {
    for (int column = 0; column < width; ++column) runs.push_back({column, 0, 0, 1, height});
  }
  CalculateRunsInParallel(runs, order == kRelief ? Shading::kRelief : Shading::kFlat);
}

void ComplexFractal::CalculateRunsInParallel(const std::vector<PixelRun>& runs, Shading shading) {
  const std::size_t runCount = runs.size();
  std::vector<std::size_t> offsets(runCount + 1, 0);
  for (std::size_t i = 0; i < runCount; ++i) {
    offsets[i + 1] = offsets[i] + static_cast<std::size_t>(runs[i].length);
  }
  std::vector<int> counts(offsets[runCount]);
  std::vector<int> computed(runCount, 0);
  std::vector<bool> ready(runCount, false);  // under mutex
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable readied;
  int workersLeft = calculationThreads;

  auto compute = [&] {
    RunWork work;
    work.Reserve(static_cast<std::size_t>(width > height ? width : height));
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= runCount || !running.load(std::memory_order_relaxed)) break;
      const int done = ComputeRun(runs[i], work, &counts[offsets[i]]);
      {
        std::lock_guard<std::mutex> lock(mutex);
        computed[i] = done;
        ready[i] = true;
      }
      readied.notify_all();
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      --workersLeft;
    }
    readied.notify_all();
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(calculationThreads));
  for (int t = 0; t < calculationThreads; ++t) workers.emplace_back(compute);

  // Draw in order, each run as soon as it is ready.
  for (std::size_t i = 0; i < runCount; ++i) {
    int done = 0;
    {
      std::unique_lock<std::mutex> lock(mutex);
      readied.wait(lock, [&] { return ready[i] || workersLeft == 0; });
      if (!ready[i]) break;
      done = computed[i];
    }
    if (PaintRun(runs[i], &counts[offsets[i]], done, true, shading, work_) < runs[i].length) break;
  }
  for (std::thread& t : workers) t.join();
}

void ComplexFractal::CalculateTesseralInParallel() {
  TesseralQueue queue;
  queue.Push({0, 0, width, height});
  auto compute = [&] {
    RunWork work;
    work.shared = true;
    work.Reserve(static_cast<std::size_t>(width > height ? width : height));
    TesseralQueue::Area area{};
    while (queue.Take(&area, running)) {
      TesseralAreaIn(work, area.x, area.y, area.w, area.h, &queue);
      queue.Done();
    }
    // A stop wakes the others.
    queue.changed.notify_all();
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(calculationThreads));
  for (int t = 1; t < calculationThreads; ++t) workers.emplace_back(compute);
  compute();
  for (std::thread& t : workers) t.join();
}
