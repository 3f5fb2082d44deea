// Frame pacing against a fake clock: frames at least one refresh apart, the
// effects' own pauses counted toward the wait, and the compositor trusted where
// there is one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/windows/frame_pacer.h"

namespace pavonix::test {
namespace {

struct FakeClock final : PacingClock {
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t us) override {
    sleeps.push_back(us);
    now += us;
  }
  int64_t now = 1000000;
  std::vector<int64_t> sleeps;
};

// Shows frames drawn in drawUs each, with pauseUs after each, and returns when
// each frame reached the screen.
std::vector<int64_t> ShowFrames(FramePacer& pacer, FakeClock& clock, int frames, int64_t drawUs, int64_t pauseUs) {
  std::vector<int64_t> shown;
  for (int i = 0; i < frames; ++i) {
    clock.now += drawUs;
    pacer.BeforeFrame();
    shown.push_back(clock.now);
    pacer.AfterFrame();
    clock.now += pauseUs;
  }
  return shown;
}

TEST(FramePacer, FastFramesAreSpreadOverOneRefreshEach) {
  FakeClock clock;
  FramePacer pacer(clock, 60);
  const std::vector<int64_t> shown = ShowFrames(pacer, clock, 21, 1000, 0);
  const int64_t interval = 1000000 / 60;
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], interval) << "frame " << i;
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
    FramePacer pacer(clock, c.hz);
    ShowFrames(pacer, clock, 21, 500, c.pauseUs);
    EXPECT_EQ(!clock.sleeps.empty(), c.waits);
  }
}

TEST(FramePacer, AnUnknownRateCountsAsSixtyHertz) {
  for (int32_t hz : {0, 1}) {
    FakeClock clock;
    FramePacer pacer(clock, hz);
    EXPECT_EQ(pacer.IntervalMicroseconds(), 1000000 / 60);
  }
}

TEST(FramePacer, TheCompositorDecidesWhereThereIsOne) {
  FakeClock clock;
  int flushes = 0;
  // A compositor that shows its next refresh 4 ms later.
  FramePacer pacer(clock, 60, [&] {
    ++flushes;
    clock.now += 4000;
    return true;
  });
  ShowFrames(pacer, clock, 5, 1000, 0);
  EXPECT_EQ(flushes, 4);
  EXPECT_TRUE(clock.sleeps.empty());

  FakeClock plain;
  FramePacer without(plain, 60, [] { return false; });
  ShowFrames(without, plain, 5, 1000, 0);
  EXPECT_EQ(plain.sleeps.size(), 4u) << "no compositor: the clock paces";
}

}  // namespace
}  // namespace pavonix::test
