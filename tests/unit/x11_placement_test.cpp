// Where the X11 module shows its slides: the monitor, fit or not, and the refresh.
#include <gtest/gtest.h>

#include "engine/x11/placement.h"

namespace pavonix::x11 {
namespace {

const TRect kScreen{0, 0, 3200, 1200};
// A 1920x1200 monitor and a 1280x1024 one to its right, top-aligned.
const std::vector<TRect> kMonitors{{0, 0, 1920, 1200}, {1920, 0, 3200, 1024}};

TEST(Placement, MonitorAtAPoint) {
  EXPECT_EQ(MonitorAt(kMonitors, kScreen, {10, 10}), kMonitors[0]);
  EXPECT_EQ(MonitorAt(kMonitors, kScreen, {1920, 0}), kMonitors[1]);
  EXPECT_EQ(MonitorAt(kMonitors, kScreen, {1919, 1199}), kMonitors[0]);
  // Below the smaller monitor, in the gap: the nearest one.
  EXPECT_EQ(MonitorAt(kMonitors, kScreen, {3000, 1100}), kMonitors[1]);
  EXPECT_EQ(MonitorAt(kMonitors, kScreen, {1950, 1190}), kMonitors[0]);
  // No monitors (or only empty ones): the screen.
  EXPECT_EQ(MonitorAt({}, kScreen, {5, 5}), kScreen);
  EXPECT_EQ(MonitorAt({TRect{}}, kScreen, {5, 5}), kScreen);
}

TEST(Placement, SmallWindowsFitTheSlides) {
  struct Case {
    TRect window;
    bool fits;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1200}, false},     // a whole monitor: slides at their size
      {{1920, 0, 3200, 1024}, false},  // the other one
      {{0, 0, 3200, 1200}, false},     // the root window over both
      {{100, 100, 420, 340}, true},    // XScreenSaver's preview pane, 320x240
      {{0, 0, 1920, 1199}, true},      // one row short of the monitor
      {{1920, 0, 3199, 1024}, true},
      {{0, 0, 1280, 1024}, true},      // the size of the other monitor, on the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.window.Left) + "," + testing::PrintToString(c.window.Right));
    EXPECT_EQ(FitsSlides(c.window, kMonitors, kScreen), c.fits);
  }
  EXPECT_FALSE(FitsSlides(kScreen, {}, kScreen));
  EXPECT_TRUE(FitsSlides({0, 0, 640, 480}, {}, kScreen));
}

TEST(Placement, RefreshRateOfAMode) {
  // 1920x1080 at 60 Hz (CEA): 148.5 MHz over 2200 x 1125.
  EXPECT_EQ(RefreshRateOfMode(148500000, 2200, 1125, false, false), 60);
  // 2560x1440 at 143.97 Hz rounds to 144.
  EXPECT_EQ(RefreshRateOfMode(586586000, 2720, 1498, false, false), 144);
  // 1920x1080 at 59.94 Hz rounds to 60.
  EXPECT_EQ(RefreshRateOfMode(148352000, 2200, 1125, false, false), 60);
  // 1080i: half the frames, twice the fields.
  EXPECT_EQ(RefreshRateOfMode(74250000, 2200, 1125, true, false), 60);
  // A double-scanned 320x200 mode at 70 Hz.
  EXPECT_EQ(RefreshRateOfMode(25175000, 800, 225, false, true), 70);
  // A virtual screen reports no clock.
  EXPECT_EQ(RefreshRateOfMode(0, 2200, 1125, false, false), 0);
  EXPECT_EQ(RefreshRateOfMode(148500000, 0, 1125, false, false), 0);
  EXPECT_EQ(RefreshRateOfMode(148500000, 2200, 0, false, false), 0);
}

}  // namespace
}  // namespace pavonix::x11
