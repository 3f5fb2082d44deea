// The slide's motion in the pause: the thread draws it at the presenter's
// refresh, hands its last frame to the next transition, logs its frames apart,
// and leaves the pause as it was when the option is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <chrono>
#include <future>
#include <vector>

#include "engine/package/package_options.h"
#include "engine/transitions/frame_log.h"
#include "engine/transitions/compose.h"
#include "engine/transitions/frame_log_summary.h"
#include "tests/unit/thread_support.h"

namespace pavonix::test {
namespace {

constexpr TRect kTarget{0, 0, 64, 36};

// Slides with smooth ramps everywhere (a drift of a plain colour would not show).
void DetailedSlides(ThreadRig& rig, int32_t w, int32_t h) {
  rig.loadSlide = [w, h](Bitmap& picture, int32_t n) {
    picture.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        picture.SetPixel(x, y, {static_cast<uint8_t>(40 + 3 * x + n), static_cast<uint8_t>(30 + 6 * y),
                                static_cast<uint8_t>(100 + x + y)});
      }
    }
  };
}

void SetMotion(ThreadRig& rig, MotionMode motion) {
  ASSERT_TRUE(WritePackageOptions(rig.header, {MonitorsMode::Primary, false, motion}));
}

struct ShowRun {
  std::vector<ThreadEvent> log;
  std::vector<Bitmap> shown;
  Bitmap previousAtEnd;
};

// One show until the thread's second Wait (the pause after the second pass
// has begun, or ended for a pause without motion).
ShowRun RunShow(ThreadRig& rig, int32_t passes) {
  rig.stopWhen = [passes](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) >= passes; };
  ShowRun run;
  {
    ObservedThread thread(rig, kTarget);
    EXPECT_TRUE(thread.WaitForEnd());
    run.previousAtEnd = thread.atEnd().previous;
  }
  run.log = rig.log;
  run.shown = rig.shown;
  return run;
}

bool SameEvents(const std::vector<ThreadEvent>& a, const std::vector<ThreadEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].value != b[i].value || !(a[i].rect == b[i].rect)) return false;
  }
  return true;
}

TEST(SlideMotion, OffOrUnmarkedPausesExactlyAsBefore) {
  ThreadRig unmarked(64, 36), off(64, 36);
  for (ThreadRig* rig : {&unmarked, &off}) {
    DetailedSlides(*rig, 64, 36);
    rig->OnlyEffect(118);
    rig->refreshUs = 16667;
  }
  SetMotion(off, MotionMode::Off);
  const ShowRun a = RunShow(unmarked, 2);
  const ShowRun b = RunShow(off, 2);
  EXPECT_TRUE(SameEvents(a.log, b.log));
  ASSERT_EQ(a.shown.size(), b.shown.size());
  for (size_t i = 0; i < a.shown.size(); ++i) EXPECT_TRUE(a.shown[i] == b.shown[i]) << "present " << i;
  // One wait of the whole interval after the transition's frames.
  int32_t presentsBeforeWait = 0;
  for (const ThreadEvent& e : a.log) {
    if (e.kind == ThreadEvent::Wait) {
      EXPECT_EQ(e.value, 7000);
      break;
    }
    presentsBeforeWait += e.kind == ThreadEvent::Present;
  }
  EXPECT_EQ(presentsBeforeWait, 1 + 21) << "the black fill and 21 frames";
}

// A paced presenter: a frame each refresh for the whole pause, each drifting a
// little from the one before, none showing anything but the picture; the last
// frame is what the next transition starts from.
TEST(SlideMotion, GentleMovesAFrameEachRefreshAndHandsTheLastOnToTheNextTransition) {
  ThreadRig rig(64, 36);
  DetailedSlides(rig, 64, 36);
  rig.OnlyEffect(118);
  rig.refreshUs = 16667;
  rig.header.SetInterval(1);
  SetMotion(rig, MotionMode::Gentle);
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) >= 1; };
  Bitmap previousAtEnd;
  {
    ObservedThread thread(rig, kTarget);
    ASSERT_TRUE(thread.WaitForEnd());
    previousAtEnd = thread.atEnd().previous;
  }
  // The black fill, 21 transition frames, then the motion: 59 frames at 60 Hz
  // in one second (frame 60 would fall on the next pass's time).
  ASSERT_EQ(rig.Count(ThreadEvent::Present), 1 + 21 + 59);
  ASSERT_EQ(rig.Count(ThreadEvent::Wait), 1);
  const size_t firstMotion = 1 + 21;
  const Bitmap& rest = rig.shown[firstMotion - 1];
  for (size_t i = firstMotion; i < rig.shown.size(); ++i) {
    const Bitmap& frame = rig.shown[i];
    const Bitmap& before = rig.shown[i - 1];
    int32_t step = 0, black = 0;
    for (int32_t y = 0; y < frame.Height(); ++y) {
      for (int32_t x = 0; x < frame.Width(); ++x) {
        const Color a = frame.Pixel(x, y), b = before.Pixel(x, y);
        step = std::max({step, std::abs(a.B - b.B), std::abs(a.G - b.G), std::abs(a.R - b.R)});
        black += a == Color{};
      }
    }
    EXPECT_EQ(black, 0) << "frame " << i - firstMotion + 1 << " shows an edge";
    EXPECT_LE(step, 2) << "frame " << i - firstMotion + 1 << " jumps instead of drifting";
  }
  EXPECT_FALSE(rig.shown.back() == rest) << "the slide moved";
  EXPECT_TRUE(previousAtEnd == rig.shown.back()) << "the next transition starts from the frame on the screen";
}

// The motion frames are logged with effect 0 and summarised apart from the
// transitions, whose passes stay complete.
TEST(SlideMotion, TheFrameLogTellsMotionFramesFromTransitionFrames) {
  ThreadRig rig(64, 36);
  DetailedSlides(rig, 64, 36);
  rig.OnlyEffect(118);
  rig.refreshUs = 16667;
  rig.header.SetInterval(1);
  SetMotion(rig, MotionMode::Gentle);
  std::string text;
  class Sink final : public FrameLogSink {
   public:
    explicit Sink(std::string& t) : t_(t) {}
    void Write(std::string_view s) override { t_ += s; }

   private:
    std::string& t_;
  };
  FrameLog log(std::make_unique<Sink>(text), SteadyFrameLogClock::Instance());
  rig.frameLog = &log;
  RunShow(rig, 2);
  std::istringstream in(text);
  const FrameSummary s = SummariseFrameLog(in);
  EXPECT_EQ(s.badLines, 0);
  EXPECT_EQ(s.passesComplete, 2) << text.substr(0, 400);
  EXPECT_EQ(s.passesLost, 0);
  EXPECT_EQ(s.motion.transitions, 2) << "two pauses moved";
  EXPECT_EQ(s.motion.frames, 2 * 59);
  ASSERT_EQ(s.effects.size(), 1u);
  EXPECT_EQ(s.effects[0].effect, 118);
  EXPECT_EQ(s.all.frames, 2 * 20) << "the motion frames are not the transitions'";
}

// A monitor in step with the thread's moves its own slide (fitted to it) at
// the same frames, and logs them as motion frames of its own.
TEST(SlideMotion, AMirrorMovesItsOwnSlideInStep) {
  ThreadRig rig(64, 36);
  DetailedSlides(rig, 64, 36);
  rig.OnlyEffect(118);
  rig.refreshUs = 16667;
  rig.header.SetInterval(1);
  SetMotion(rig, MotionMode::Gentle);
  Canvas mirror(32, 18);
  std::string text;
  class Sink final : public FrameLogSink {
   public:
    explicit Sink(std::string& t) : t_(t) {}
    void Write(std::string_view s) override { t_ += s; }

   private:
    std::string& t_;
  };
  FrameLog mirrorLog(std::make_unique<Sink>(text), SteadyFrameLogClock::Instance());
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) >= 1; };
  class MirroredShow final : public TPreviewScreensaverThread {
   public:
    MirroredShow(ThreadRig& rig, Canvas& mirror, FrameLog& log)
        : TPreviewScreensaverThread(Environment(rig, mirror, log)) {}
    std::promise<void> ended;

   protected:
    void FinishShow() override { ended.set_value(); }

   private:
    static SlideThreadEnvironment Environment(ThreadRig& rig, Canvas& mirror, FrameLog& log) {
      SlideThreadEnvironment env = rig.Environment(kTarget);
      env.mirrors = {{&mirror, nullptr, true, &log, 1}};
      return env;
    }
  };
  {
    auto show = std::make_unique<MirroredShow>(rig, mirror, mirrorLog);
    std::future<void> ended = show->ended.get_future();
    rig.thread = show.get();
    SlideThread running(std::move(show));
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  rig.thread = nullptr;
  std::istringstream in(text);
  const FrameSummary s = SummariseFrameLog(in);
  EXPECT_EQ(s.motion.frames, 59);
  EXPECT_EQ(s.passesComplete, 1);
  // The mirror's last frame: its own slide, fitted to it, moved from its place
  // at rest, with no edge showing.
  Bitmap picture, rest;
  rig.loadSlide(picture, 0);
  ComposeSlide(rest, 32, 18, picture, {0, 0, 32, 18});
  EXPECT_FALSE(mirror.Pixels() == rest) << "the mirror's slide moved";
  int32_t black = 0;
  for (int32_t y = 0; y < 18; ++y) {
    for (int32_t x = 0; x < 32; ++x) black += mirror.Pixels().Pixel(x, y) == Color{};
  }
  EXPECT_EQ(black, 0);
}

}  // namespace
}  // namespace pavonix::test
