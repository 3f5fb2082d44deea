// The real pavonix.exe with the package's options, on two monitors: each monitor
// its own slide, the same slide on both, or the primary alone; a key on either
// monitor ends every mode; the show continues where the last one stopped; a
// package without the options behaves as before; and the screen ends every
// transition on the composed slide exactly.
//
// Run by monitors_test.sh with the TwoMonitors tests of e2e_monitors_win32.cpp.
// The tests wait for what the show tells: a window, a frame log line, the
// continue state in the registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/package/jpeg_decoder.h"
#include "engine/package/package_options.h"
#include "engine/transitions/frame_log.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_monitors_support_win32.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Slide k's colour (B, G, R as the bitmap keeps them).
constexpr Color kColours[] = {{0x20, 0x80, 0xF0}, {0x30, 0xD0, 0x30}, {0xE0, 0x40, 0x40},
                              {0x20, 0xE0, 0xE0}, {0xD0, 0x30, 0xD0}, {0x90, 0x90, 0x90}};
// 4:3, larger than the second monitor (1024x768), smaller than the primary
// (1920x1080): shrunk to fill the second, at its own size on the primary.
constexpr int kBigWidth = 1280;
constexpr int kBigHeight = 960;

Bytes SolidJpeg(int width, int height, Color c) {
  test::JpegPlan jpeg;
  jpeg.width = width;
  jpeg.height = height;
  jpeg.quality = 100;
  jpeg.pixel = [c](int, int) { return std::array<uint8_t, 4>{c.R, c.G, c.B, 0}; };
  return test::MakeJpeg(jpeg);
}

struct PackageSpec {
  int slides = 3;
  std::optional<PackageOptions> options;  // none: a package without the mark
  uint16_t randomOrder = 0;
  std::string mask = "1";
  bool junkInReservedBytes = false;
  int width = kBigWidth;
  int height = kBigHeight;
};

// A package written by the test's own writer: the options behind their mark
// where asked, otherwise the reserved bytes as given.
Bytes MakeShowPackage(const PackageSpec& spec) {
  test::PackagePlan plan;
  plan.header.SetInterval(60);
  plan.header.SetEffectMask(spec.mask);
  plan.header.SetRandomOrder(spec.randomOrder);
  if (spec.junkInReservedBytes) {
    for (size_t i : {0, 1, 2, 3, 4, 5, 10, 11, 15, 16, 17, 18, 152, 153}) plan.header.bytes[i] = static_cast<uint8_t>(0x5A + i);
  }
  if (spec.options) WritePackageOptions(plan.header, *spec.options);
  for (int k = 0; k < spec.slides; ++k) plan.slides.push_back(SolidJpeg(spec.width, spec.height, kColours[k % 6]));
  return test::MakePackage(plan);
}

// The show, started with its frame log in a file of its own.
struct LoggedShow {
  LoggedShow(const Saver& saver, std::string logPath) : log(std::move(logPath)) {
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA(kFrameLogVariable, log.c_str());
    show = std::make_unique<RunningShow>(saver);
    SetEnvironmentVariableA(kFrameLogVariable, nullptr);
  }
  std::vector<FrameLogLine> Lines() const {
    std::vector<FrameLogLine> lines;
    std::ifstream in(log, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) lines.push_back(ParseFrameLogLine(text));
    return lines;
  }
  // Whether the monitor has shown the last frame of a transition.
  bool TransitionEnded(int32_t monitor) const {
    for (const FrameLogLine& l : Lines()) {
      if (l.kind == FrameLogLine::Frame && l.frame.monitor == monitor && l.frame.frame == 20) return true;
    }
    return false;
  }
  // The slide of the monitor's first frame, -1 without one.
  int32_t FirstSlide(int32_t monitor) const {
    for (const FrameLogLine& l : Lines()) {
      if (l.kind == FrameLogLine::Frame && l.frame.monitor == monitor) return l.frame.slide;
    }
    return -1;
  }
  int FramesOn(int32_t monitor) const {
    int n = 0;
    for (const FrameLogLine& l : Lines()) n += l.kind == FrameLogLine::Frame && l.frame.monitor == monitor;
    return n;
  }
  // Ends the show with a key posted to the window on the given monitor.
  int EndWithKeyAt(POINT where) {
    const HWND target = show->WindowAt(where);
    if (target == nullptr) return -2;
    show->PostTo(target, WM_KEYDOWN, VK_SPACE);
    return show->process.WaitExit(5s);
  }
  std::string log;
  std::unique_ptr<RunningShow> show;
};

std::string ContinueKey(const std::string& name) { return "Software\\Pavonix\\" + name; }
std::string ContinueValue(const std::string& name) {
  return RegistryString(HKEY_CURRENT_USER, ContinueKey(name), "Continue");
}
// The saved state names the slide shown whole last.
bool SavedLast(const std::string& name, int32_t slide) {
  return ContinueValue(name).find(" last=" + std::to_string(slide)) != std::string::npos;
}

class ShowModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitForMonitorCount(2)) << "this test needs an X server with two outputs";
    layout_ = MonitorLayout();
    ASSERT_EQ(layout_.others.size(), 1u);
    second_ = layout_.others[0];
  }
  std::string Log(const std::string& label) { return folder_ / (label + ".log"); }

  Layout layout_;
  RECT second_{};
  Folder folder_{"modes"};
};

TEST_F(ShowModes, EachSameAndPrimaryShowWhatTheySayAndAKeyOnEitherMonitorEndsThem) {
  struct Case {
    MonitorsMode mode;
    // What the middle of the second monitor shows: slide 1, slide 0, or black.
    int secondSlide;
  };
  const Case cases[] = {{MonitorsMode::Each, 1}, {MonitorsMode::Same, 0}, {MonitorsMode::Primary, -1}};
  for (const Case& c : cases) {
    const std::string mode(MonitorsName(c.mode));
    const Saver saver = PlaceSaver(folder_, "Modes " + mode, MakeShowPackage({3, PackageOptions{c.mode, false}}));
    for (const bool keyOnSecond : {true, false}) {
      SCOPED_TRACE(mode + (keyOnSecond ? ", key on the second monitor" : ", key on the primary"));
      LoggedShow show(saver, Log(mode + (keyOnSecond ? "-second" : "-primary")));
      ASSERT_NE(show.show->window, nullptr);
      const int32_t lastMonitor = c.secondSlide >= 0 ? 1 : 0;
      ASSERT_TRUE(WaitUntil([&] { return show.TransitionEnded(0) && show.TransitionEnded(lastMonitor); }, 30s))
          << "no transition ended";
      const POINT p = Centre(layout_.primary), s = Centre(second_);
      Screen screen;
      const bool shown = WaitUntil(
          [&] {
            screen = Screen();
            const bool primaryRight = Near(screen.At(p.x, p.y), kColours[0]) &&
                                      IsBlack(screen.At(layout_.primary.left + 5, layout_.primary.top + 5));
            if (c.secondSlide < 0) return primaryRight && screen.Count(second_, IsBlack) == (second_.right - second_.left) * (second_.bottom - second_.top);
            const Color want = kColours[c.secondSlide];
            // Shrunk to fit, the 4:3 slide fills the 4:3 monitor to its corners.
            return primaryRight && Near(screen.At(s.x, s.y), want) &&
                   Near(screen.At(second_.left + 1, second_.top + 1), want) &&
                   Near(screen.At(second_.right - 2, second_.bottom - 2), want);
          },
          15s);
      if (keyOnSecond) screen.Save("modes-" + mode + ".bmp");
      EXPECT_TRUE(shown) << "primary " << DescribePixel(screen.picture, p.x - screen.origin.x, p.y - screen.origin.y)
                         << ", second " << DescribePixel(screen.picture, s.x - screen.origin.x, s.y - screen.origin.y);
      const auto pressed = Clock::now();
      EXPECT_EQ(show.EndWithKeyAt(keyOnSecond ? s : p), 0);
      std::printf("[ figure ] %s, key on the %s: key to process end %lld ms\n", mode.c_str(),
                  keyOnSecond ? "second monitor" : "primary", MsSince(pressed));
      EXPECT_FALSE(ScreensaverRunning());
      // The frame log names both monitors where both show slides.
      EXPECT_GE(show.FramesOn(0), 21);
      if (c.secondSlide >= 0) {
        EXPECT_GE(show.FramesOn(1), 21);
        EXPECT_EQ(show.FirstSlide(1), c.secondSlide);
      } else {
        EXPECT_EQ(show.FramesOn(1), 0);
      }
    }
  }
}

TEST_F(ShowModes, TheShowContinuesWhereTheLastOneStopped) {
  const auto shortShows = [&](const std::string& name, const Saver& saver, int shows) {
    std::vector<int32_t> first;
    for (int i = 0; i < shows; ++i) {
      const std::string before = ContinueValue(name);
      LoggedShow show(saver, Log(name + "-" + std::to_string(i)));
      if (show.show->window == nullptr) return first;
      // One slide shown whole: the state changes once, then the show ends.
      const bool saved = WaitUntil([&] { return ContinueValue(name) != before; }, 30s);
      EXPECT_TRUE(saved) << name << " show " << i << ": nothing saved";
      EXPECT_EQ(show.EndWithKeyAt(Centre(layout_.primary)), 0);
      first.push_back(show.FirstSlide(0));
    }
    return first;
  };

  // Sequential: five shows of one slide each show slides 0 to 4.
  DeleteRegistryValue(HKEY_CURRENT_USER, ContinueKey("Continue Sequential"), "Continue");
  const Saver sequential = PlaceSaver(folder_, "Continue Sequential",
                                      MakeShowPackage({5, PackageOptions{MonitorsMode::Primary, true}, 0, "1", false, 640, 480}));
  EXPECT_EQ(shortShows("Continue Sequential", sequential, 5), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(SavedLast("Continue Sequential", 4)) << ContinueValue("Continue Sequential");

  // Random: four shows of a package of four slides show four different slides.
  DeleteRegistryValue(HKEY_CURRENT_USER, ContinueKey("Continue Random"), "Continue");
  const Saver random = PlaceSaver(folder_, "Continue Random",
                                  MakeShowPackage({4, PackageOptions{MonitorsMode::Primary, true}, 1, "1", false, 640, 480}));
  const std::vector<int32_t> drawn = shortShows("Continue Random", random, 4);
  EXPECT_EQ(std::set<int32_t>(drawn.begin(), drawn.end()).size(), 4u) << ::testing::PrintToString(drawn);
  std::printf("[ figure ] random order, four shows: slides %s\n", ::testing::PrintToString(drawn).c_str());

  // A changed package starts afresh.
  DeleteRegistryValue(HKEY_CURRENT_USER, ContinueKey("Continue Changed"), "Continue");
  const Saver changed = PlaceSaver(folder_, "Continue Changed",
                                   MakeShowPackage({5, PackageOptions{MonitorsMode::Primary, true}, 0, "1", false, 640, 480}));
  EXPECT_EQ(shortShows("Continue Changed", changed, 2), (std::vector<int32_t>{0, 1}));
  WriteFileBytes(changed.mpf, MakeShowPackage({6, PackageOptions{MonitorsMode::Primary, true}, 0, "1", false, 640, 480}));
  EXPECT_EQ(shortShows("Continue Changed", changed, 2), (std::vector<int32_t>{0, 1}));
}

TEST_F(ShowModes, APackageWithoutTheMarkShowsOnThePrimaryFromTheStartEachTime) {
  // Another writer's bytes in every reserved byte: no options, whatever they hold.
  const Saver saver = PlaceSaver(folder_, "Unmarked", MakeShowPackage({3, std::nullopt, 0, "1", true}));
  DeleteRegistryValue(HKEY_CURRENT_USER, ContinueKey("Unmarked"), "Continue");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    LoggedShow show(saver, Log("unmarked-" + std::to_string(run)));
    ASSERT_NE(show.show->window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return show.TransitionEnded(0); }, 30s));
    Screen screen;
    const bool primaryOnly = WaitUntil(
        [&] {
          screen = Screen();
          return Near(screen.At(Centre(layout_.primary).x, Centre(layout_.primary).y), kColours[0]) &&
                 screen.Count(second_, IsBlack) == (second_.right - second_.left) * (second_.bottom - second_.top);
        },
        15s);
    if (run == 0) screen.Save("modes-unmarked.bmp");
    EXPECT_TRUE(primaryOnly);
    EXPECT_EQ(show.EndWithKeyAt(Centre(second_)), 0);
    EXPECT_EQ(show.FirstSlide(0), 0);
    EXPECT_EQ(show.FramesOn(1), 0);
  }
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, ContinueKey("Unmarked"))) << "a package without options saved a place";
}

// Effects whose last frame as the effects table defines it is one pixel
// squeezed: once the transition has ended, the primary shows the composed slide,
// pixel for pixel.
TEST_F(ShowModes, TheScreenEndsEveryTransitionOnTheComposedSlide) {
  // Every pixel differs from its neighbours, so that a copy one pixel off shows.
  constexpr int kW = 1280, kH = 720;
  test::JpegPlan jpeg;
  jpeg.width = kW;
  jpeg.height = kH;
  jpeg.quality = 100;
  jpeg.pixel = [](int x, int y) {
    return std::array<uint8_t, 4>{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), static_cast<uint8_t>((x ^ y) * 3), 0};
  };
  const Bytes slide = test::MakeJpeg(jpeg);
  Bitmap decoded;
  DecodeJpeg(slide.data(), slide.size(), decoded);
  const RECT primary = layout_.primary;
  const int w = primary.right - primary.left, h = primary.bottom - primary.top;
  Bitmap composed(w, h);
  composed.Fill(Color{});
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) composed.SetPixel((w - kW) / 2 + x, (h - kH) / 2 + y, decoded.Pixel(x, y));
  }
  for (const int effect : {13, 30, 56, 57}) {
    SCOPED_TRACE(effect);
    const std::string name = "Squeeze " + std::to_string(effect);
    test::PackagePlan plan;
    plan.header.SetInterval(60);
    plan.header.SetEffectMask(std::string(static_cast<size_t>(effect - 1), '0') + "1");
    WritePackageOptions(plan.header, {MonitorsMode::Primary, true});
    plan.slides.push_back(slide);
    const Saver saver = PlaceSaver(folder_, name, test::MakePackage(plan));
    DeleteRegistryValue(HKEY_CURRENT_USER, ContinueKey(name), "Continue");
    LoggedShow show(saver, Log(name));
    ASSERT_NE(show.show->window, nullptr);
    // The state is saved once the slide has been shown whole, after the last
    // frame and after the slide drawn once more where that frame fell short.
    ASSERT_TRUE(WaitUntil([&] { return SavedLast(name, 0); }, 30s));
    PostedMessagesHandled(show.show->window, 5s);
    // The show's drawing reaches the X server on its own connection: a
    // capture on ours can come before it on a loaded machine.  The slide stays
    // for the interval, so the screen must come to match it.
    Bitmap shot;
    int differing = 0;
    int firstX = -1, firstY = -1;
    WaitUntil(
        [&] {
          shot = CaptureScreenArea(primary.left, primary.top, w, h);
          differing = 0;
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              if (shot.Pixel(x, y) == composed.Pixel(x, y)) continue;
              if (differing++ == 0) {
                firstX = x;
                firstY = y;
              }
            }
          }
          return differing == 0;
        },
        5s);
    SaveBitmap(shot, ProgramFromEnvironment("E2E_SCREENSHOT_DIR") + "\\squeeze-" + std::to_string(effect) + ".bmp");
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "): "
                            << (firstX >= 0 ? DescribePixel(shot, firstX, firstY) : "");
    std::printf("[ figure ] effect %d: %d of %d pixels differ from the composed slide after the transition\n", effect,
                differing, w * h);
    EXPECT_EQ(show.EndWithKeyAt(Centre(primary)), 0);
  }
}

}  // namespace
}  // namespace pavonix::e2e
