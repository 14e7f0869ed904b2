// Random operations on running fractals of all nine types while another
// thread copies the picture as the window does. Meant for ThreadSanitizer;
// natively it catches crashes and hangs. VORTAXA_STRESS_SEED replays a run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "complex/complex_fractal.h"
#include "orbit/orbit_fractal.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "types/fractal_types.h"

namespace {

constexpr int kOperations = 4000;
// A bound on the run time, for the slow sanitizer builds; the seed still replays.
constexpr auto kTimeLimit = std::chrono::seconds(4);

std::uint32_t StressSeed() {
  if (const char* text = std::getenv("VORTAXA_STRESS_SEED")) {
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
  }
  return std::random_device{}();
}

// The owner that the copying thread shares: replacing the fractal waits
// until no copy is under way, as the window's timer runs on the owner's thread.
class SharedOwner {
 public:
  // As the window does, the old fractal is gone before the new one may draw
  // on the surface they share. make is called once the old one is dropped.
  template <typename Make>
  void Replace(Make make) {
    std::lock_guard<std::mutex> lock(mutex_);
    fractal_.reset();
    fractal_ = make();
  }
  // The copy of CopyToWindow, taken by the other thread.
  bool CopyShown(Picture* copy) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fractal_) return false;
    std::lock_guard<std::mutex> drawing(fractal_->DrawingLock());
    *copy = fractal_->picture;
    return true;
  }
  Fractal& Get() { return *fractal_; }

 private:
  std::mutex mutex_;
  FractalPtr fractal_;
};

FractalPtr CreateRunning(int typeId, MemorySurface& surface, HostServices& host) {
  FractalPtr fractal = CreateFractal(typeId, surface, host);
  fractal->animZoom = false;
  fractal->LoadDefaults();
  fractal->StartCalculation();
  return fractal;
}

void ChangeParameters(Fractal& fractal, std::mt19937& random) {
  if (auto* complex = dynamic_cast<ComplexFractal*>(&fractal)) {
    // One draw per statement: the order of arguments is the compiler's.
    const int iterations = static_cast<int>(10 + random() % 90);
    const double real0 = -0.5 + static_cast<double>(random() % 100) / 100.0;
    const double imag0 = static_cast<double>(random() % 100) / 200.0;
    const bool integer = random() % 2 == 0;
    complex->SetComplexParameters(iterations, real0, imag0, integer);
  } else if (auto* orbit = dynamic_cast<OrbitFractal*>(&fractal)) {
    if (random() % 2 == 0) {
      orbit->SetPointsPerColor(static_cast<int>(1 + random() % 5000));
    } else {
      orbit->SetParameters(orbit->a + 0.5, orbit->b, orbit->c);
    }
  }
}

// Copies the picture on its own thread, as the window's timer does, until stopped.
class CopyingWindow {
 public:
  explicit CopyingWindow(SharedOwner& owner)
      : thread_([this, &owner] {
          Picture copy;
          while (!done_.load()) {
            if (owner.CopyShown(&copy)) copies_.fetch_add(1);
            std::this_thread::yield();
          }
        }) {}
  CopyingWindow(const CopyingWindow&) = delete;
  CopyingWindow& operator=(const CopyingWindow&) = delete;
  ~CopyingWindow() {
    if (thread_.joinable()) Stop();
  }
  // The number of copies taken.
  long Stop() {
    done_ = true;
    thread_.join();
    return copies_.load();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<long> copies_{0};
  std::thread thread_;
};

// One of twelve operations, drawn from random; createAny makes a fractal of a
// random type for the owner to replace the current one with.
template <typename CreateAny>
void RandomOperation(SharedOwner& owner, std::mt19937& random, const std::wstring& file,
                     CreateAny createAny) {
  Fractal& fractal = owner.Get();
  switch (random() % 12) {
    case 0:
      fractal.StartCalculation();
      break;
    case 1:
      fractal.StopCalculation();
      break;
    case 2:
      fractal.SuspendCalculation();
      break;
    case 3:
      fractal.ResumeCalculation();
      break;
    case 4:
      fractal.ZoomAtCenter(random() % 2 == 0 ? 0.5 : 2.0);
      break;
    case 5:
      fractal.ZoomPrevious();
      break;
    case 6:
      fractal.ZoomToRect(4, 4, 30, 28, random() % 2 == 0);
      break;
    case 7:
      fractal.SaveToFile(file);
      break;
    case 8:
      fractal.LoadFromFile(file, false);
      break;
    case 9:
      ChangeParameters(fractal, random);
      break;
    case 10:
      fractal.ClearSurface();
      break;
    default:
      // Destroyed while it may run, suspended or not.
      owner.Replace(createAny());
      break;
  }
}

TEST(thread_stress, random_operations_on_running_fractals_of_every_type) {
  const std::uint32_t seed = StressSeed();
  std::printf("thread_stress seed %u (VORTAXA_STRESS_SEED=%u replays it)\n", seed, seed);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);

  TestEnvironment env;
  TempDir dir;
  MemorySurface surface(48, 40);
  SharedOwner owner;
  const auto createAny = [&] {
    const int typeId = static_cast<int>(1 + random() % 9);
    return [typeId, &surface, &env] { return CreateRunning(typeId, surface, env.host); };
  };
  owner.Replace(createAny());

  CopyingWindow window(owner);
  const std::wstring file = dir.File(L"stress.bmp");
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int operations = 0;
  for (; operations < kOperations && std::chrono::steady_clock::now() < deadline; ++operations) {
    RandomOperation(owner, random, file, createAny);
  }
  owner.Replace([] { return FractalPtr(); });
  const long copies = window.Stop();
  std::printf("thread_stress: %d operations, %ld copies\n", operations, copies);
  // Slow builds reach the time limit sooner; what counts is that none of it
  // crashed, raced or hung, and that everything was given back.
  EXPECT_GT(operations, 0) << "seed " << seed;
}

}  // namespace
