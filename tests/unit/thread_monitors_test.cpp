// The slide thread as one of several monitors': slides from a shared source, a
// staggered first pause, and further monitors that show its slides in step.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/transitions/frame_log_summary.h"
#include "tests/unit/thread_support.h"

namespace pavonix::test {
namespace {

// A slide source that hands out the listed slide numbers in a cycle and records each monitor that
// asks and each (monitor, slide) reported as shown; the mutex is there because the show calls it
// from its own thread. The list must not be empty.
class ListedSlides final : public SlideSource {
 public:
  explicit ListedSlides(std::vector<int32_t> slides) : slides_(std::move(slides)) {}
  int32_t NextPicture(int32_t monitor) override {
    std::lock_guard<std::mutex> hold(lock_);
    asked.push_back(monitor);
    // The counter wraps around the list, so with {3, 1, 4} the fourth request gets 3 again.
    return slides_.at(next_++ % slides_.size());
  }
  void SlideShown(int32_t monitor, int32_t slide) override {
    std::lock_guard<std::mutex> hold(lock_);
    shown.push_back({monitor, slide});
  }
  std::vector<int32_t> asked;
  std::vector<std::pair<int32_t, int32_t>> shown;

 private:
  std::mutex lock_;
  std::vector<int32_t> slides_;
  size_t next_ = 0;
};

// Appends every write to a string the caller owns, so that string must outlive the sink.
class MemorySink final : public FrameLogSink {
 public:
  explicit MemorySink(std::string& text) : text_(text) {}
  void Write(std::string_view t) override { text_ += t; }

 private:
  std::string& text_;
};

class TickClock final : public FrameLogClock {
 public:
  // Each reading is 1000 us later than the one before, so log timestamps are distinct and the same
  // on every run.
  int64_t NowUs() override { return now_ += 1000; }

 private:
  int64_t now_ = 0;
};

// A thread environment with a source, a monitor number and a first pause.
class SourcedShow final : public TPreviewScreensaverThread {
 public:
  SourcedShow(ThreadRig& rig, SlideSource& source, int32_t monitor, int32_t firstPauseMs,
              std::vector<MirrorTarget> mirrors = {})
      : TPreviewScreensaverThread(Environment(rig, source, monitor, firstPauseMs, std::move(mirrors))) {}

  // Runs the show on a thread of its own until the rig's stop rule ends it.
  static bool RunToTheEnd(ThreadRig& rig, std::unique_ptr<SourcedShow> show) {
    // The future is taken here because the pointer is empty once the show is moved into the
    // SlideThread.
    std::future<void> ended = show->ended_.get_future();
    // Lets the rig's hooks reach the running show; it is cleared only after the SlideThread's
    // block has closed.
    rig.thread = show.get();
    bool done;
    {
      SlideThread running(std::move(show));
      // After 60 seconds without the show finishing, this returns false instead of waiting on.
      done = ended.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    }
    rig.thread = nullptr;
    return done;
  }

 protected:
  void FinishShow() override { ended_.set_value(); }

 private:
  std::promise<void> ended_;

  static SlideThreadEnvironment Environment(ThreadRig& rig, SlideSource& source, int32_t monitor,
                                            int32_t firstPauseMs, std::vector<MirrorTarget> mirrors) {
    // Starts from the rig's environment over the whole canvas, then sets the source, monitor,
    // first pause and mirrors over it.
    SlideThreadEnvironment env = rig.Environment({0, 0, rig.canvas.Pixels().Width(), rig.canvas.Pixels().Height()});
    env.slides = &source;
    env.monitor = monitor;
    env.firstPauseMs = firstPauseMs;
    env.mirrors = std::move(mirrors);
    return env;
  }
};

TEST(SlideThreadMonitors, TakesItsSlidesFromTheSourceAndReportsThoseShownWhole) {
  ThreadRig rig(8, 6);
  rig.SolidSlides(8, 6);
  rig.header.SetImageCount(5);
  rig.OnlyEffect(1);
  ListedSlides source({3, 1, 4});
  // Stopped in the middle of the third transition.
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Present) == 1 + 21 + 21 + 5; };
  // 1 black fill, 21 frames for each of the first two transitions, then 5 frames into the third.
  ASSERT_TRUE(SourcedShow::RunToTheEnd(rig, std::make_unique<SourcedShow>(rig, source, 1, 2500)));
  EXPECT_EQ(rig.Loads(), (std::vector<int32_t>{3, 1, 4}));
  EXPECT_EQ(source.asked, (std::vector<int32_t>{1, 1, 1})) << "asked as monitor 1";
  // Only slides 3 and 1 are reported.
  EXPECT_EQ(source.shown, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {1, 1}}))
      << "the third slide was cut short: not reported";
  // The first pause is the staggered one, the second the interval.
  std::vector<int32_t> waits;
  for (const ThreadEvent& e : rig.log) {
    if (e.kind == ThreadEvent::Wait) waits.push_back(e.value);
  }
  // The 2500 comes from firstPauseMs and the 7000 is the interval; there is no third wait because
  // the show stops inside the third transition.
  EXPECT_EQ(waits, (std::vector<int32_t>{2500, 7000}));
}

TEST(SlideThreadMonitors, AMirrorShowsTheSameSlideFittedFrameByFrame) {
  ThreadRig rig(16, 12);
  rig.SolidSlides(32, 24);  // larger than both: cropped on the thread's canvas, fitted on the mirror
  rig.OnlyEffect(1);
  Canvas mirror(8, 6);
  // The grey fill makes any mirror pixel that was never drawn show up as a difference.
  mirror.Pixels().Fill({0xCC, 0xCC, 0xCC});
  std::string text;
  TickClock clock;
  FrameLog mirrorLog(std::make_unique<MemorySink>(text), clock);
  ListedSlides source({2});
  // Ends the show at the pause after the first transition.
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) == 1; };
  // Thread as monitor 0 with a first pause of -1, and one mirror that draws into the 8x6 canvas
  // and writes to its own frame log.
  ASSERT_TRUE(SourcedShow::RunToTheEnd(
      rig, std::make_unique<SourcedShow>(rig, source, 0, -1,
                                         std::vector<MirrorTarget>{{&mirror, nullptr, true, &mirrorLog, 1}})));
  Bitmap slide(8, 6);
  slide.Fill(SlideColor(2));
  EXPECT_EQ(DescribeDifference(slide, mirror.Pixels()), "") << "the whole slide, shrunk to the mirror";
  Bitmap full(16, 12);
  full.Fill(SlideColor(2));
  EXPECT_EQ(DescribeDifference(full, rig.canvas.Pixels()), "");

  std::istringstream in(text);
  const FrameSummary summary = SummariseFrameLog(in);
  ASSERT_EQ(summary.monitors.size(), 1u);
  // The summary's monitor is 1, the number given in the mirror target, not the thread's 0.
  EXPECT_EQ(summary.monitors[0].monitor, 1);
  EXPECT_EQ(summary.monitors[0].width, 8);
  EXPECT_EQ(summary.monitors[0].passesComplete, 1);
  // 21 frames read, one for each frame of the single transition.
  EXPECT_EQ(summary.monitors[0].framesRead, 21);
}

}  // namespace
}  // namespace pavonix::test
