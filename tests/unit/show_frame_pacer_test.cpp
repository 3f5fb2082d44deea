// Frame pacing against a fake clock and a fake compositor: frames at least one
// refresh apart, the effects' own pauses counted toward the wait, a compositor
// flush that returns early backed by the clock, one that waits for the refresh
// not delayed further, and composition asked about again at each transition.
#include <gtest/gtest.h>

#include <vector>

#include "engine/show/frame_pacer.h"

namespace pavonix::test {
namespace {

struct FakeClock final : PacingClock {
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t us) override {
    sleeps.push_back(us);
    // A real sleep lasts whole ticks of the system's timer, never less.
    now += (us + granularity - 1) / granularity * granularity;
  }
  int64_t now = 1000000;
  int64_t granularity = 1;
  std::vector<int64_t> sleeps;
};

// A display that refreshes every periodUs, with a compositor in front of it.
// The flush returns just after the next refresh, or at once when returnsEarly.
struct FakeCompositor final : Compositor {
  explicit FakeCompositor(FakeClock& c, int64_t periodUs = 1000000 / 60) : clock(c), period(periodUs) {}
  bool Enabled() override {
    ++asked;
    return enabled;
  }
  void WaitForRefresh() override {
    ++flushes;
    if (!returnsEarly) clock.now = (clock.now / period + 1) * period + 100;
  }
  FakeClock& clock;
  int64_t period;
  bool enabled = true;
  bool returnsEarly = false;
  int asked = 0;
  int flushes = 0;
};

// Shows frames drawn in drawUs each, with pauseUs after each, and returns when
// each frame was released to the screen.
std::vector<int64_t> ShowFrames(FramePacer& pacer, FakeClock& clock, int frames, int64_t drawUs, int64_t pauseUs) {
  std::vector<int64_t> shown;
  for (int i = 0; i < frames; ++i) {
    clock.now += drawUs;
    pacer.BeforeFrame();
    shown.push_back(clock.now);
    clock.now += pauseUs;
  }
  return shown;
}

void ExpectAtLeastApart(const std::vector<int64_t>& shown, int64_t interval) {
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], interval) << "frame " << i;
}

TEST(FramePacer, FastFramesAreSpreadOverOneRefreshEach) {
  FakeClock clock;
  FramePacer pacer(clock, 60);
  const std::vector<int64_t> shown = ShowFrames(pacer, clock, 21, 1000, 0);
  const int64_t interval = 1000000 / 60;
  ExpectAtLeastApart(shown, interval);
  // A transition of 21 frames lasts at least 21 refreshes, and not much longer.
  EXPECT_LE(shown.back() - shown.front(), 20 * interval + 1000);
}

TEST(FramePacer, TheEffectsOwnPausesCountTowardTheWait) {
  struct Case {
    const char* label;
    int32_t hz;
    int64_t pauseUs;
    bool waits;
  };
  const Case cases[] = {
      {"20 ms pause at 60 Hz", 60, 20000, false},
      {"60 ms pause at 60 Hz", 60, 60000, false},
      {"10 ms pause at 60 Hz", 60, 10000, true},
      {"10 ms pause at 144 Hz", 144, 10000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeClock clock;
    FakeCompositor compositor(clock);
    FramePacer pacer(clock, c.hz, &compositor);
    ShowFrames(pacer, clock, 21, 500, c.pauseUs);
    EXPECT_EQ(!clock.sleeps.empty() || compositor.flushes > 0, c.waits);
  }
}

TEST(FramePacer, AnUnknownRateCountsAsSixtyHertz) {
  for (int32_t hz : {0, 1}) {
    FakeClock clock;
    FramePacer pacer(clock, hz);
    EXPECT_EQ(pacer.IntervalMicroseconds(), 1000000 / 60);
  }
}

// DwmFlush returns at once where the compositor is bypassed or has no display
// to wait for: the clock must still keep each frame up for a refresh, or the
// transition collapses into a cut.
TEST(FramePacer, AFlushThatReturnsEarlyIsBackedByTheClock) {
  FakeClock clock;
  FakeCompositor compositor(clock);
  compositor.returnsEarly = true;
  FramePacer pacer(clock, 60, &compositor);
  const std::vector<int64_t> shown = ShowFrames(pacer, clock, 21, 1000, 0);
  EXPECT_EQ(compositor.flushes, 20);
  ExpectAtLeastApart(shown, pacer.IntervalMicroseconds());
}

// A display a little faster than the rate reported (59.94 Hz, reported as 59): a
// flush that waited for the refresh leaves a sliver of the interval, waited out in
// whole milliseconds.  Counted from the release, those waits would add up and
// push the frames past their refreshes until one is skipped.
TEST(FramePacer, FramesStayOnSuccessiveRefreshesOfASlightlyFasterDisplay) {
  FakeClock clock;
  clock.granularity = 1000;
  const int64_t period = 1000000000 / 59940;
  FakeCompositor compositor(clock, period);
  FramePacer pacer(clock, 59, &compositor);
  const std::vector<int64_t> shown = ShowFrames(pacer, clock, 21, 1000, 0);
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i] / period - shown[i - 1] / period, 1) << "frame " << i << " is not on the next refresh";
  }
}

TEST(FramePacer, CompositionIsAskedAboutAgainAtEachTransition) {
  FakeClock clock;
  FakeCompositor compositor(clock);
  FramePacer pacer(clock, 60, &compositor);
  // Three transitions, each after the pause between slides; composition goes off
  // before the second and on again before the third.
  const bool composed[] = {true, false, true};
  for (bool on : composed) {
    SCOPED_TRACE(on ? "composed" : "not composed");
    compositor.enabled = on;
    const int askedBefore = compositor.asked;
    const int flushesBefore = compositor.flushes;
    const std::vector<int64_t> shown = ShowFrames(pacer, clock, 21, 1000, 0);
    EXPECT_EQ(compositor.asked - askedBefore, 1) << "asked once, at the transition's first frame";
    EXPECT_EQ(compositor.flushes - flushesBefore, on ? 20 : 0);
    if (!on) ExpectAtLeastApart(shown, pacer.IntervalMicroseconds());
    clock.now += 5000000;  // the slide's interval
  }

  // Transitions one after the other without a pause are told apart by their
  // frames: the question comes every 21 frames.
  FakeClock busy;
  FakeCompositor busyCompositor(busy);
  FramePacer busyPacer(busy, 60, &busyCompositor);
  ShowFrames(busyPacer, busy, 63, 1000, 0);
  EXPECT_EQ(busyCompositor.asked, 3);
}

}  // namespace
}  // namespace pavonix::test
