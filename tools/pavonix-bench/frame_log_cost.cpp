#include "tools/pavonix-bench/frame_log_cost.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <vector>
#if defined(__linux__)
#include <time.h>
#endif

#include "engine/graphics/canvas.h"
#include "engine/transitions/effects.h"
#include "engine/transitions/frame_log.h"
#include "engine/transitions/random.h"
#include "engine/transitions/slide_thread.h"
#include "tools/common/cli.h"

namespace pavonix::bench {
namespace {

namespace fs = std::filesystem;

// The process's CPU time where the system keeps it (the slide thread is the only
// busy thread), so that other programs on the machine do not count; the wall
// clock elsewhere.
double ProcessSeconds() {
#if defined(__linux__)
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

const char* ClockName() {
#if defined(__linux__)
  return "process CPU time";
#else
  return "wall clock";
#endif
}

// Skips the pauses and stops the show after the wanted passes.
class CountingClock final : public SlideClock {
 public:
  explicit CountingClock(int32_t passes) : wanted_(passes) {}
  void Sleep(int32_t) override {}
  void Wait(int32_t, StopRequest& stop) override {
    if (++passes_ == wanted_) {
      stop.Request();
      done.set_value();
    }
  }
  std::promise<void> done;

 private:
  int32_t wanted_;
  int32_t passes_ = 0;
};

// One run of the show; the seconds it took.
double RunShow(int32_t width, int32_t height, int32_t passes, FrameLog* log) {
  PackageHeader header;
  header.SetImageCount(4);
  header.SetInterval(1);
  header.SetRandomOrder(1);
  header.SetEffectMask(std::string(kLastEffect, '1'));
  Canvas canvas(width, height);
  CountingClock clock(passes);
  // The same effects in the same order in every run.
  Xoshiro256 random(2024);
  SlideThreadEnvironment env;
  env.canvas = &canvas;
  env.targetRect = TRect{0, 0, width, height};
  env.header = &header;
  env.loadSlide = [width, height](Bitmap& picture, int32_t n) {
    picture.SetSize(width, height);
    picture.Fill(Color{static_cast<uint8_t>(40 * n), 0x80, static_cast<uint8_t>(255 - 40 * n)});
  };
  env.random = &random;
  env.clock = &clock;
  env.frameLog = log;
  const double start = ProcessSeconds();
  {
    const auto show = SlideThread::StartShow(env);
    clock.done.get_future().wait();
  }
  return ProcessSeconds() - start;
}

// A log that keeps nothing: the formatting is timed, not the disk.
class DiscardingSink final : public FrameLogSink {
 public:
  void Write(std::string_view text) override { bytes += text.size(); }
  size_t bytes = 0;
};

// The calls the slide thread makes to the log in one transition, as it makes
// them, through a pointer that may be null.
__attribute__((noinline)) void LoggedTransition(FrameLog* log, int64_t pass) {
  if (log) log->BeginTransition(pass, 7, 84, 0);
  for (int32_t frame = 0; frame < 21; ++frame) {
    if (log) log->FrameStarts();
    if (log) log->FrameDrawn();
    if (log) log->FramePresented(frame);
  }
  if (log) log->EndTransition();
}

// Microseconds per frame of the calls, over transitions transitions.
double HooksUsPerFrame(FrameLog* log, int32_t transitions) {
  FrameLog* volatile hidden = log;  // so that the null test stays in the loop
  const double start = ProcessSeconds();
  for (int32_t i = 0; i < transitions; ++i) LoggedTransition(hidden, i);
  return (ProcessSeconds() - start) * 1e6 / (21.0 * transitions);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

FrameLogCost MeasureFrameLogCost(int32_t width, int32_t height, int32_t passes, int32_t runs) {
  const char* variable = std::getenv(kFrameLogVariable);
  if (variable != nullptr && *variable != '\0') {
    throw cli::UsageError(std::string(kFrameLogVariable) + " is set: unset it, so that the runs without a log have none");
  }
  std::random_device seed;
  const fs::path path = fs::temp_directory_path() / ("pavonix-bench-frames-" + std::to_string(seed() % 1000000) + ".log");
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } remove{path};

  FrameLogCost cost;
  cost.frames = passes * 21;
  cost.runs = runs;
  cost.clock = ClockName();
  std::vector<double> off, on;
  RunShow(width, height, 1, nullptr);  // first touch of the memory, not counted
  for (int32_t r = 0; r < runs; ++r) {
    off.push_back(RunShow(width, height, passes, nullptr));
    std::unique_ptr<FileFrameLogSink> sink = FileFrameLogSink::Open(path.string());
    if (!sink) throw cli::ToolError(path.string() + ": cannot write the frame log");
    FrameLog log(std::move(sink), SteadyFrameLogClock::Instance());
    on.push_back(RunShow(width, height, passes, &log));
  }
  {
    FrameLog discarding(std::make_unique<DiscardingSink>(), SteadyFrameLogClock::Instance());
    discarding.BeginShow({width, height, 16666});
    constexpr int32_t kTransitions = 20000;
    HooksUsPerFrame(&discarding, kTransitions / 10);
    cost.hooksOnUs = HooksUsPerFrame(&discarding, kTransitions);
    cost.hooksOffUs = HooksUsPerFrame(nullptr, kTransitions * 10);
  }
  cost.offMsPerFrame = Median(off) * 1e3 / cost.frames;
  cost.onMsPerFrame = Median(on) * 1e3 / cost.frames;
  return cost;
}

}  // namespace pavonix::bench
