/*
 * Tests the motion layout and path used for a slide's drift: a table of targets, picture sizes,
 * fit flags and wanted directions is run through LayOutMotion and checked for kind, final
 * direction, destination and source size. MotionViewAt is then sampled frame by frame to check
 * that each view stays inside the source, keeps dest's proportions, zooms between 1 and
 * kMotionZoom and moves every picture point by an even step. Further tests pin each direction's
 * heading, a portrait's top third, a panorama's end-to-end pan, the empty case and
 * NextMotionDirection's refusal to repeat.
 */
#include "engine/transitions/motion_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace pavonix {
namespace {

// TRect reads Left, Top, Right, Bottom, so an 800 by 600 picture centred here sits at (560, 240,
// 1360, 840), as in the third case.
constexpr TRect kScreen{0, 0, 1920, 1080};

// Where source point (x, y) lands on the screen at a view: dest's top-left is 0.
struct ScreenPoint {
  double x;
  double y;
};
// The view's width alone gives the scale, which holds only because every view keeps dest's
// proportions. With dest 1920 wide and a view 1600 wide, s = 1.2, so a point 100 source pixels
// right of view.left lands at screen x 120.
ScreenPoint OnScreen(const MotionLayout& l, const MotionRect& view, double x, double y) {
  const double s = l.dest.Width() / view.width;
  return {(x - view.left) * s, (y - view.top) * s};
}

// The fields from target to wanted are the inputs to LayOutMotion; the ones from kind to
// sourceHeight are its expected results.
struct Case {
  std::string label;
  TRect target;
  int32_t pictureWidth;
  int32_t pictureHeight;
  bool fit;
  MotionDirection wanted;
  MotionKind kind;
  MotionDirection direction;
  TRect dest;
  int32_t sourceWidth;
  int32_t sourceHeight;
};

const std::vector<Case>& Cases() {
  using D = MotionDirection;
  using K = MotionKind;
  // Fitted cases scale the picture into the target: 1600 by 900 fitted to 320 by 240 becomes 320
  // by 180, centred at top (240 - 180) / 2 = 30. Portraits come out heading South and panoramas
  // East or West, whatever direction was wanted.
  static const std::vector<Case> cases = {
      {"screen-sized landscape", kScreen, 1920, 1080, false, D::NorthWest, K::Drift, D::NorthWest, kScreen, 1920, 1080},
      {"larger landscape, cut at its own size", kScreen, 3000, 2000, false, D::East, K::Drift, D::East, kScreen, 1920,
       1080},
      {"small picture keeps its black bars", kScreen, 800, 600, false, D::SouthWest, K::Drift, D::SouthWest,
       {560, 240, 1360, 840}, 800, 600},
      {"landscape fitted", {0, 0, 320, 240}, 1600, 900, true, D::North, K::Drift, D::North, {0, 30, 320, 210}, 320, 180},
      {"tall portrait from its top row", kScreen, 1000, 1500, false, D::West, K::Portrait, D::South,
       {460, 0, 1460, 1080}, 1000, 1080},
      {"portrait fitted", kScreen, 1000, 1500, true, D::East, K::Portrait, D::South, {600, 0, 1320, 1080}, 720, 1080},
      {"portrait on a portrait screen drifts", {0, 0, 1080, 1920}, 1000, 1500, false, D::SouthEast, K::Drift,
       D::SouthEast, {40, 210, 1040, 1710}, 1000, 1500},
      {"low panorama at its own height", kScreen, 6000, 1000, false, D::SouthEast, K::Panorama, D::East,
       {0, 40, 1920, 1040}, 6000, 1000},
      {"high panorama at the screen's height, westward", kScreen, 9000, 3000, false, D::NorthWest, K::Panorama,
       D::West, kScreen, 3240, 1080},
      {"panorama in an offset target", {100, 50, 740, 530}, 3000, 600, true, D::North, K::Panorama, D::West,
       {100, 50, 740, 530}, 2400, 480},
      {"just short of a panorama", kScreen, 2800, 1080, false, D::South, K::Drift, D::South, kScreen, 1920, 1080},
  };
  return cases;
}

TEST(MotionPath, LayoutOfEachKind) {
  for (const Case& c : Cases()) {
    const MotionLayout l = LayOutMotion(c.target, c.pictureWidth, c.pictureHeight, c.fit, c.wanted);
    EXPECT_EQ(l.kind, c.kind) << c.label;
    EXPECT_EQ(l.direction, c.direction) << c.label;
    EXPECT_EQ(l.dest, c.dest) << c.label << ": dest " << l.dest.Left << "," << l.dest.Top << "," << l.dest.Right
                              << "," << l.dest.Bottom;
    EXPECT_EQ(l.sourceWidth, c.sourceWidth) << c.label;
    EXPECT_EQ(l.sourceHeight, c.sourceHeight) << c.label;
    // The first frame is the slide at rest: dest's own pixels, unscaled.
    EXPECT_EQ(l.from.width, l.dest.Width()) << c.label;
    EXPECT_EQ(l.from.height, l.dest.Height()) << c.label;
    EXPECT_EQ(l.from.left, l.restLeft) << c.label;
    EXPECT_EQ(l.from.top, l.restTop) << c.label;
  }
}

// Every frame of pauses of several lengths: inside the picture, dest's
// proportions, at most 8 % zoom, and every point of the picture moving by the
// same step each frame.
TEST(MotionPath, EveryFrameStaysInsideAndMovesAtOneSpeed) {
  for (const Case& c : Cases()) {
    const MotionLayout l = LayOutMotion(c.target, c.pictureWidth, c.pictureHeight, c.fit, c.wanted);
    // Counts from 2 to 1800 frames check that the path is spread evenly whatever the pause length.
    for (const int32_t frames : {2, 60, 300, 1800}) {
      const std::string label = c.label + ", " + std::to_string(frames) + " frames";
      ScreenPoint lastA{}, lastB{}, stepA{}, stepB{};
      for (int32_t i = 0; i < frames; ++i) {
        const MotionRect v = MotionViewAt(l, i, frames);
        // The 1e-9 margins absorb floating-point rounding at the picture's edges.
        ASSERT_GE(v.left, -1e-9) << label << " frame " << i;
        ASSERT_GE(v.top, -1e-9) << label << " frame " << i;
        ASSERT_LE(v.Right(), l.sourceWidth + 1e-9) << label << " frame " << i;
        ASSERT_LE(v.Bottom(), l.sourceHeight + 1e-9) << label << " frame " << i;
        // Comparing cross products checks that the view and dest have equal proportions without
        // dividing.
        ASSERT_NEAR(v.width * l.dest.Height(), v.height * l.dest.Width(), 1e-6) << label;
        const double zoom = l.dest.Width() / v.width;
        ASSERT_GE(zoom, 1 - 1e-12) << label;
        ASSERT_LE(zoom, kMotionZoom + 1e-12) << label;
        // A panorama pans at the picture's scale and never zooms.
        if (l.kind == MotionKind::Panorama) {
          ASSERT_NEAR(zoom, 1, 1e-12) << label;
        }
        // The picture's corners on the screen.
        const ScreenPoint a = OnScreen(l, v, 0, 0);
        const ScreenPoint b = OnScreen(l, v, l.sourceWidth, l.sourceHeight);
        // The step between frames 0 and 1 is the reference, and each later step must stay within
        // 0.1 screen pixel of it.
        if (i >= 1) {
          const ScreenPoint sa{a.x - lastA.x, a.y - lastA.y}, sb{b.x - lastB.x, b.y - lastB.y};
          if (i == 1) {
            stepA = sa;
            stepB = sb;
          }
          ASSERT_NEAR(sa.x, stepA.x, 0.1) << label << " frame " << i;
          ASSERT_NEAR(sa.y, stepA.y, 0.1) << label << " frame " << i;
          ASSERT_NEAR(sb.x, stepB.x, 0.1) << label << " frame " << i;
          ASSERT_NEAR(sb.y, stepB.y, 0.1) << label << " frame " << i;
        }
        lastA = a;
        lastB = b;
      }
    }
    // Frame 0 is the rest view, and the last frame, 299 of 300, reaches the path's end at t = 1.
    EXPECT_EQ(MotionViewAt(l, 0, 300), l.from) << c.label;
    EXPECT_EQ(MotionViewAt(l, 299, 300), MotionViewAt(l, 1.0)) << c.label;
    EXPECT_EQ(MotionViewAt(l, 0, 1), l.from) << c.label << ": a one-frame pause stays at rest";
  }
}

TEST(MotionPath, TheViewHeadsTheWayOfItsDirection) {
  for (int32_t d = 0; d < kMotionDirections; ++d) {
    const auto direction = static_cast<MotionDirection>(d);
    const MotionLayout l = LayOutMotion(kScreen, 1920, 1080, false, direction);
    const MotionRect& a = l.from;
    const MotionRect& b = l.to;
    const double dx = (b.left + b.width / 2) - (a.left + a.width / 2);
    const double dy = (b.top + b.height / 2) - (a.top + a.height / 2);
    static constexpr int kX[kMotionDirections] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kY[kMotionDirections] = {0, 1, 1, 1, 0, -1, -1, -1};
    // The sign is taken with a one-pixel dead zone, so a drift on one axis does not count rounding
    // on the other as movement.
    EXPECT_EQ((dx > 1) - (dx < -1), kX[d]) << "direction " << d;
    EXPECT_EQ((dy > 1) - (dy < -1), kY[d]) << "direction " << d;
    // The view ends kMotionZoom times narrower than it starts, so each drift zooms in.
    EXPECT_NEAR(a.width / b.width, kMotionZoom, 1e-12) << "direction " << d;
  }
}

// A portrait moves down from its upper part: its top row shows at rest, and the
// top third (where faces are) stays in view but for the zoom's first rows.
TEST(MotionPath, APortraitKeepsItsTopThirdInView) {
  for (const bool fit : {false, true}) {
    // A 1200 by 3000 picture on a 1920 by 1080 screen is a portrait either way: unfitted it keeps
    // 3000 rows, while fitted it is scaled to 1080 rows.
    const MotionLayout l = LayOutMotion(kScreen, 1200, 3000, fit, MotionDirection::North);
    ASSERT_EQ(l.kind, MotionKind::Portrait);
    const double pictureRows = fit ? 1080 : 3000;  // the picture's height at its scale
    for (const double t : {0.0, 0.5, 1.0}) {
      const MotionRect v = MotionViewAt(l, t);
      // The view's top never passes the rows that the full zoom can hide.
      EXPECT_LE(v.top, pictureRows * (1 - 1 / kMotionZoom) + 1e-9) << fit << " t " << t;
      // The view's bottom always reaches at least the picture's upper third, or the whole source
      // when that is shorter.
      EXPECT_GE(v.Bottom(), std::min<double>(l.sourceHeight, pictureRows / 3)) << fit << " t " << t;
    }
    EXPECT_EQ(l.from.top, 0);
    EXPECT_GT(l.to.top, 0) << "it moves down";
    EXPECT_EQ(l.place.Top, kScreen.Top) << "shown from its top row";
  }
}

TEST(MotionPath, APanoramaPansEndToEndAtFullHeight) {
  for (const MotionDirection wanted : {MotionDirection::East, MotionDirection::West}) {
    // 8000 by 2000 scaled to the screen's 1080 rows gives 8000 × 1080 / 2000 = 4320 columns.
    const MotionLayout l = LayOutMotion(kScreen, 8000, 2000, false, wanted);
    ASSERT_EQ(l.kind, MotionKind::Panorama);
    EXPECT_EQ(l.sourceHeight, 1080);
    EXPECT_EQ(l.sourceWidth, 4320);
    const bool east = wanted == MotionDirection::East;
    // Eastward the pan runs from column 0 to 4320 - 1920 = 2400; westward it runs the other way.
    EXPECT_EQ(l.from.left, east ? 0 : 4320 - 1920);
    EXPECT_EQ(l.to.left, east ? 4320 - 1920 : 0);
    EXPECT_EQ(l.from.height, 1080);
    EXPECT_EQ(l.to.height, 1080);
    // The picture's screen place is offset by the rest view's left edge, so the first drawn frame
    // matches the first view.
    EXPECT_EQ(l.place.Left, -l.restLeft) << "the picture's place at rest matches the first view";
  }
}

TEST(MotionPath, NothingToMoveWithoutArea) {
  for (const TRect target : {TRect{0, 0, 0, 100}, kScreen}) {
    // One case has a zero-width target and the other a zero-width picture, and both must leave
    // dest empty and the view at rest.
    const int32_t w = target.IsEmpty() ? 100 : 0;
    const MotionLayout l = LayOutMotion(target, w, 100, false, MotionDirection::East);
    EXPECT_TRUE(l.dest.IsEmpty());
    EXPECT_EQ(MotionViewAt(l, 0.5), l.from);
  }
}

TEST(MotionPath, ConsecutiveSlidesNeverShareADirection) {
  for (int32_t p = 0; p < kMotionDirections; ++p) {
    const auto previous = static_cast<MotionDirection>(p);
    std::set<MotionDirection> reached;
    // Fifty draws are enough to reach every direction but the previous one.
    for (uint32_t draw = 0; draw < 50; ++draw) {
      const MotionDirection next = NextMotionDirection(previous, draw);
      EXPECT_NE(next, previous) << "previous " << p << " draw " << draw;
      reached.insert(next);
    }
    EXPECT_EQ(reached.size(), static_cast<size_t>(kMotionDirections - 1)) << "every other direction is reachable";
  }
}

}  // namespace
}  // namespace pavonix
