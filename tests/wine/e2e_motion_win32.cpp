// The real pavonix.exe with a package whose Motion is gentle: in the pause the
// slide drifts on the screen, no edge of it ever shows, and the next transition
// starts from the frame the motion left on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/package/package_options.h"
#include "engine/transitions/frame_log.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

constexpr char kShowClass[] = "PavonixFullScreen";
// The one effect that draws the old slide again in every frame (a blend of the
// two): the others draw the new slide over what the screen shows, which hides
// a transition that starts from another picture than the screen's.
constexpr int kCrossFade = 118;
constexpr int kPauseSeconds = 8;

// A landscape slide with soft detail everywhere and no dark pixel (every
// channel 70..210), so that a black edge, a drift and a jump all show.
uint8_t Wave(double v) { return static_cast<uint8_t>(std::lround(140.0 + 70.0 * std::sin(v))); }
Bytes DetailedJpeg(int w, int h) {
  test::JpegPlan plan;
  plan.width = w;
  plan.height = h;
  plan.quality = 100;
  plan.pixel = [](int x, int y) {
    constexpr double kTau = 6.283185307179586;
    return std::array<uint8_t, 4>{Wave(kTau * x / 157.0), Wave(kTau * y / 139.0), Wave(kTau * (x + 2 * y) / 211.0), 0};
  };
  return test::MakeJpeg(plan);
}

// The second slide: green, far from the first's colours.
constexpr Color kGreen{0x10, 0xE0, 0x10};
Bytes GreenJpeg(int w, int h) {
  test::JpegPlan plan;
  plan.width = w;
  plan.height = h;
  plan.quality = 100;
  plan.pixel = [](int, int) { return std::array<uint8_t, 4>{kGreen.R, kGreen.G, kGreen.B, 0}; };
  return test::MakeJpeg(plan);
}

int Channel(const Bitmap& b, int x, int y, int c) { return b.Row(y)[3 * x + c]; }

// The darkest channel's brightest value over the screen's outer ring of pixels,
// and where: a black edge creeping in makes some pixel there dark.
struct EdgeCheck {
  bool dark = false;
  int x = 0;
  int y = 0;
};
EdgeCheck DarkEdge(const Bitmap& b) {
  const int w = b.Width();
  const int h = b.Height();
  auto dark = [&](int x, int y) { return std::max({Channel(b, x, y, 0), Channel(b, x, y, 1), Channel(b, x, y, 2)}) < 40; };
  for (int x = 0; x < w; ++x) {
    for (int y : {0, h - 1}) {
      if (dark(x, y)) return {true, x, y};
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x : {0, w - 1}) {
      if (dark(x, y)) return {true, x, y};
    }
  }
  return {};
}

// Mean absolute difference per channel between b and a shifted by (dx, dy),
// over a square of side 2 * half around the centre.
double MeanDifference(const Bitmap& a, const Bitmap& b, int dx, int dy, int half) {
  const int cx = a.Width() / 2;
  const int cy = a.Height() / 2;
  int64_t sum = 0;
  int64_t n = 0;
  for (int y = cy - half; y < cy + half; ++y) {
    for (int x = cx - half; x < cx + half; ++x) {
      for (int c = 0; c < 3; ++c) sum += std::abs(Channel(b, x, y, c) - Channel(a, x + dx, y + dy, c));
      n += 3;
    }
  }
  return static_cast<double>(sum) / static_cast<double>(n);
}

// How green the screen is: the mean of G less the mean of R and B, about 0 for
// the first slide and 208 for the second.
double Greenness(const Bitmap& b) {
  int64_t sum = 0;
  for (int y = 0; y < b.Height(); y += 2) {
    for (int x = 0; x < b.Width(); x += 2) sum += 2 * Channel(b, x, y, 1) - Channel(b, x, y, 0) - Channel(b, x, y, 2);
  }
  return static_cast<double>(sum) / (2.0 * (b.Width() / 2) * (b.Height() / 2));
}

// A frame of the cross-fade is old + a * (green - old).  Fits a to the frame
// for the given old picture and returns the mean absolute error of the fit: a
// few levels of rounding when the fade started from that picture.
struct Fade {
  double a = 0;
  double error = 0;
};
Fade FitFade(const Bitmap& old, const Bitmap& frame) {
  const int green[3] = {kGreen.B, kGreen.G, kGreen.R};
  double num = 0;
  double den = 0;
  for (int y = 0; y < frame.Height(); y += 2) {
    for (int x = 0; x < frame.Width(); x += 2) {
      for (int c = 0; c < 3; ++c) {
        const double toward = green[c] - Channel(old, x, y, c);
        num += (Channel(frame, x, y, c) - Channel(old, x, y, c)) * toward;
        den += toward * toward;
      }
    }
  }
  Fade f;
  f.a = den > 0 ? num / den : 0;
  double error = 0;
  int64_t n = 0;
  for (int y = 0; y < frame.Height(); y += 2) {
    for (int x = 0; x < frame.Width(); x += 2) {
      for (int c = 0; c < 3; ++c) {
        const double o = Channel(old, x, y, c);
        error += std::abs(Channel(frame, x, y, c) - (o + f.a * (green[c] - o)));
        ++n;
      }
    }
  }
  f.error = n ? error / static_cast<double>(n) : 0;
  return f;
}

std::vector<FrameLogLine> ReadLog(const std::string& path) {
  std::vector<FrameLogLine> lines;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) lines.push_back(ParseFrameLogLine(text));
  return lines;
}
bool Logged(const std::string& path, int effect, int slide) {
  for (const FrameLogLine& l : ReadLog(path)) {
    if (l.kind == FrameLogLine::Frame && l.frame.effect == effect && l.frame.slide == slide) return true;
  }
  return false;
}

void Save(const Bitmap& b, const char* name) {
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  if (!dir.empty()) SaveBitmap(b, dir + "\\" + name);
}

TEST(Motion, TheSlideDriftsInThePauseWithoutAnEdgeAndTheNextTransitionStartsFromIt) {
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  test::PackagePlan plan;
  plan.header.SetInterval(kPauseSeconds);
  std::string mask(126, '0');
  mask[kCrossFade - 1] = '1';
  plan.header.SetEffectMask(mask);
  WritePackageOptions(plan.header, {MonitorsMode::Primary, false, MotionMode::Gentle});
  plan.slides = {DetailedJpeg(w, h), GreenJpeg(w, h)};
  Folder folder("motion");
  const Saver saver = PlaceSaver(folder, "Motion", test::MakePackage(plan));

  const std::string log = folder.Path() + "\\frames.log";
  SetEnvironmentVariableA(kFrameLogVariable, log.c_str());
  Process process("\"" + saver.scr + "\" /s");
  SetEnvironmentVariableA(kFrameLogVariable, nullptr);
  ASSERT_NE(WaitForWindow(process.Id(), kShowClass, 10s), nullptr) << "no show window";

  // The log takes a transition's frames when it ends, and the motion's when the
  // pause ends: the pause begins with the first slide's transition in the log.
  ASSERT_TRUE(WaitUntil([&] { return Logged(log, kCrossFade, 0); }, 30s)) << "the first slide never came";
  const Bitmap first = CaptureScreen();
  PumpMessages(1000ms);
  const Bitmap second = CaptureScreen();
  ASSERT_FALSE(Logged(log, 0, 0)) << "the pause ended within a second; the machine is too busy to tell";
  Save(first, "motion-start.bmp");
  Save(second, "motion-1s.bmp");

  // A small drift: the centre of the second picture is the first's, moved by a
  // few pixels (the zoom over one second stays below a pixel there).
  constexpr int kHalf = 96;
  constexpr int kReach = 16;
  const double still = MeanDifference(first, second, 0, 0, kHalf);
  double best = still;
  int bestX = 0;
  int bestY = 0;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const double d = MeanDifference(first, second, dx, dy, kHalf);
      if (d < best) {
        best = d;
        bestX = dx;
        bestY = dy;
      }
    }
  }
  std::printf("[ figure ] one second of motion: the centre moved by (%d, %d) px; difference %.2f in place, %.2f moved\n",
              bestX, bestY, still, best);
  EXPECT_GT(still, 2.0) << "the slide stood still";
  EXPECT_TRUE(bestX != 0 || bestY != 0) << "the slide did not move";
  EXPECT_LT(best, still / 2) << "the change is no drift";
  EXPECT_LT(best, 6.0) << "the pictures do not match at any small offset";

  // Until the next transition begins, every frame fills the screen.  The last
  // picture before it is the motion's last frame or one shortly before (the
  // next slide was read during the pause); the first that turns green is one
  // of the fade's.  The fade lasts a few tenths of a second: on a loaded
  // machine the pictures can come too far apart to catch it, and then the
  // show's next round (green, then this slide moving again) is watched, up to
  // three times.
  const double restGreen = Greenness(first);
  Bitmap lastPause = second;
  Bitmap fade;
  int pauseCaptures = 0;
  EdgeCheck where = DarkEdge(first);
  bool edge = where.dark || DarkEdge(second).dark;
  if (!where.dark) where = DarkEdge(second);
  for (int round = 0; round < 3 && fade.IsEmpty(); ++round) {
    if (round > 0) {
      std::printf("[ figure ] the fade came between two pictures: watching the next round\n");
      ASSERT_TRUE(WaitUntil([&] { return Greenness(CaptureScreen()) - restGreen < 4; },
                            std::chrono::seconds(2 * kPauseSeconds + 20)))
          << "the show never came back to the first slide";
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
          Bitmap now = CaptureScreen();
          const double green = Greenness(now) - restGreen;
          if (green < 4) {
            const EdgeCheck e = DarkEdge(now);
            if (e.dark && !edge) where = e;
            edge = edge || e.dark;
            lastPause = std::move(now);
            ++pauseCaptures;
            return false;
          }
          // A frame with the old picture still plain in it (a below 0.8).
          if (green < 170) fade = std::move(now);
          return true;
        },
        std::chrono::seconds(kPauseSeconds + 20)))
        << "the next slide never came";
  }
  Save(lastPause, "motion-last.bmp");
  EXPECT_FALSE(edge) << "a dark pixel at the screen's edge at (" << where.x << ", " << where.y << ")";
  ASSERT_FALSE(fade.IsEmpty()) << "no picture caught the fade under way";
  Save(fade, "motion-handover.bmp");

  const Fade fromShown = FitFade(lastPause, fade);
  const Fade fromStart = FitFade(first, fade);
  std::printf("[ figure ] hand-over (%d pictures in the pause): the fade at %.2f fits the last motion frame within "
              "%.2f, the pause's first frame within %.2f\n",
              pauseCaptures, fromShown.a, fromShown.error, fromStart.error);
  EXPECT_LT(fromShown.error, 6.0) << "the transition does not start from the frame on the screen";
  EXPECT_GT(fromStart.error, 3 * fromShown.error + 3) << "the slide did not move over the pause";

  // The motion's frames are in the log, apart from the transitions'.
  EXPECT_TRUE(WaitUntil([&] { return Logged(log, 0, 0); }, 10s)) << "no motion frame in the log";

  PostMessageA(WaitForWindow(process.Id(), kShowClass, 1s), WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(process.WaitExit(10s), 0);
}

}  // namespace
}  // namespace pavonix::e2e
