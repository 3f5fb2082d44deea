// The real pavonix.exe on two monitors: the show covers both, the slide stays on
// the primary exactly as on one monitor, the other monitor is black, a window of
// another program there never shows, input there ends the show as it does on the
// primary, and the password prompt opens on the primary.  The OneMonitor tests
// check that a single monitor gets the show as before, with nothing added.
//
// Run by monitors_test.sh on an X server of its own with two outputs (the
// TwoMonitors tests), and again with the second output off (OneMonitor).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/package/package_options.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_monitors_support_win32.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Bytes;

constexpr Color kOrange{0x20, 0x80, 0xF0};  // B, G, R
constexpr int kSlideWidth = 320;
constexpr int kSlideHeight = 240;

Bytes ShowPackage() {
  test::JpegPlan jpeg;
  jpeg.width = kSlideWidth;
  jpeg.height = kSlideHeight;
  jpeg.quality = 100;
  jpeg.pixel = [](int, int) { return std::array<uint8_t, 4>{kOrange.R, kOrange.G, kOrange.B, 0}; };
  test::PackagePlan plan;
  plan.header.SetInterval(60);
  plan.header.SetEffectMask("1");
  plan.slides.push_back(test::MakeJpeg(jpeg));
  return test::MakePackage(plan);
}

// The slide in the middle of the primary monitor, black around it: as on one
// monitor, where the show's window is the primary monitor.
bool SlideCentredOnPrimary(const Screen& s, const RECT& primary) {
  const POINT c = Centre(primary);
  const int hw = kSlideWidth / 2, hh = kSlideHeight / 2;
  for (const auto& [dx, dy] : {std::pair{0, 0}, {-hw + 2, -hh + 2}, {hw - 3, -hh + 2}, {-hw + 2, hh - 3},
                               {hw - 3, hh - 3}}) {
    if (!Near(s.At(c.x + dx, c.y + dy), kOrange)) return false;
  }
  for (const auto& [x, y] : {std::pair{primary.left + 5, primary.top + 5}, {c.x + hw + 10, c.y},
                             {c.x, c.y - hh - 10}, {primary.right - 5, primary.bottom - 5}}) {
    if (!IsBlack(s.At(x, y))) return false;
  }
  return true;
}

// Another program's window, in magenta, for the user's open document.
struct ColouredWindow {
  explicit ColouredWindow(const RECT& r) : process(CommandLine(r)), rect(r) {}
  static std::string CommandLine(const RECT& r) {
    char place[64];
    std::snprintf(place, sizeof place, " %ld %ld %ld %ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
    std::string line = "\"";
    line += ProgramFromEnvironment("COLOURED_WINDOW_EXE");
    line += "\"";
    return line + place;
  }
  // True once the whole window is on the screen.
  bool Seen() const {
    const Screen s;
    return s.Count(rect, IsMagenta) == (rect.right - rect.left) * (rect.bottom - rect.top);
  }
  Process process;
  RECT rect;
};

class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitForMonitorCount(2)) << "this test needs an X server with two outputs";
    layout_ = MonitorLayout();
    ASSERT_EQ(layout_.others.size(), 1u);
    second_ = layout_.others[0];
  }
  // Waits until the show covers both monitors and the slide stands on the primary.
  bool WaitForTheShow(RunningShow& show, Screen& screen) {
    return WaitUntil(
        [&] {
          const HWND cover = show.WindowAt(Centre(second_));
          if (cover == nullptr || cover == show.window) return false;
          screen = Screen();
          return SlideCentredOnPrimary(screen, layout_.primary) && screen.Count(second_, IsBlack) == Area(second_);
        },
        15s);
  }
  static int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

  Layout layout_;
  RECT second_{};
  Folder folder_{"monitors"};
};

TEST_F(TwoMonitors, TheShowCoversBothAndAKeyOnTheSecondEndsIt) {
  std::printf("[ layout ] primary %s, second %s\n", Describe(layout_.primary).c_str(), Describe(second_).c_str());
  // The document on the second monitor, its edges a little inside the monitor.
  const RECT document{second_.left + 40, second_.top + 30, second_.right - 40, second_.bottom - 30};
  ColouredWindow other(document);
  ASSERT_TRUE(WaitUntil([&] { return other.Seen(); }, 10s)) << "the other program's window never showed";
  Screen before;
  before.Save("monitors-before.bmp");
  // The user is at the second monitor.
  SetCursorPos(Centre(second_).x, Centre(second_).y);

  const Saver saver = PlaceSaver(folder_, "Two Monitors", ShowPackage());
  RunningShow show(saver);
  ASSERT_NE(show.window, nullptr) << "no show window";
  std::printf("[ figure ] two monitors: start to show window: %lld ms\n", MsSince(show.started));

  RECT r{};
  GetWindowRect(show.window, &r);
  EXPECT_EQ(Describe(r), Describe(layout_.primary)) << "the show window is the primary monitor, as on one monitor";
  Screen during;
  const bool covered = WaitForTheShow(show, during);
  during.Save("monitors-show.bmp");
  ASSERT_TRUE(covered) << "the second monitor is not black, or the slide is not centred on the primary";
  std::printf("[ figure ] two monitors: start to both monitors covered and the slide drawn: %lld ms\n",
              MsSince(show.started));
  EXPECT_EQ(during.Count(RECT{during.origin.x, during.origin.y, during.origin.x + during.picture.Width(),
                              during.origin.y + during.picture.Height()},
                         IsMagenta),
            0)
      << "a pixel of the other program's window shows";

  // A moment later nothing has changed: the cover stays in front of the window.
  PumpMessages(1000ms);
  EXPECT_EQ(Screen().Count(document, IsMagenta), 0);

  const HWND cover = show.WindowAt(Centre(second_));
  ASSERT_NE(cover, nullptr);
  const auto pressed = Clock::now();
  show.PostTo(cover, WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(show.process.WaitExit(5s), 0);
  std::printf("[ figure ] two monitors: key on the second monitor to process end: %lld ms\n", MsSince(pressed));
  EXPECT_TRUE(WaitUntil([&] { return other.Seen(); }, 5s)) << "the other program's window did not come back";
  std::printf("[ figure ] two monitors: key to the other window back on the screen: %lld ms\n", MsSince(pressed));
  Screen after;
  after.Save("monitors-after.bmp");
  EXPECT_FALSE(ScreensaverRunning());
}

// Keys, clicks and mouse moves over the second monitor count as over the
// primary: the seven-moves rule spans both monitors.
TEST_F(TwoMonitors, InputOnTheSecondMonitorCountsAsOnThePrimary) {
  struct Move {
    bool onSecond;
    int count;
  };
  struct Case {
    const char* label;
    UINT message;  // posted to the cover; 0 for the moves below
    WPARAM wParam;
    std::vector<Move> moves;  // after a tick of the show's timer
    bool ends;
  };
  const Case cases[] = {
      {"a key", WM_KEYDOWN, 'A', {}, true},
      {"Alt", WM_SYSKEYDOWN, VK_MENU, {}, true},
      {"a button press", WM_LBUTTONDOWN, MK_LBUTTON, {}, true},
      {"a button release alone", WM_RBUTTONUP, 0, {}, true},
      {"six moves there", 0, 0, {{true, 6}}, false},
      {"a seventh there", 0, 0, {{true, 7}}, true},
      {"three on the primary and four there", 0, 0, {{false, 3}, {true, 4}}, true},
  };
  const Saver saver = PlaceSaver(folder_, "Input", ShowPackage());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunningShow show(saver);
    ASSERT_NE(show.window, nullptr);
    Screen screen;
    ASSERT_TRUE(WaitForTheShow(show, screen));
    const HWND cover = show.WindowAt(Centre(second_));
    ASSERT_NE(cover, nullptr);
    if (c.message != 0) {
      show.PostTo(cover, c.message, c.wParam);
    } else {
      // Past the first tick of the show's two-second timer, then a tick posted
      // ahead of the moves, so that no real tick falls between them.
      PumpMessages(2300ms);
      show.PostTo(show.window, WM_TIMER, 1);
      for (const Move& m : c.moves) {
        for (int i = 0; i < m.count; ++i) show.PostTo(m.onSecond ? cover : show.window, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
      }
    }
    if (c.ends) {
      EXPECT_EQ(show.process.WaitExit(5s), 0);
    } else {
      PumpMessages(500ms);
      EXPECT_TRUE(show.process.Running()) << "the show ended";
      show.PostTo(show.window, WM_KEYDOWN, VK_SPACE);
      EXPECT_EQ(show.process.WaitExit(5s), 0);
    }
  }

  // A real click on the second monitor, through the system's input.
  RunningShow show(saver);
  ASSERT_NE(show.window, nullptr);
  Screen screen;
  ASSERT_TRUE(WaitForTheShow(show, screen));
  SetCursorPos(Centre(second_).x, Centre(second_).y);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  EXPECT_EQ(show.process.WaitExit(5s), 0) << "a real click on the second monitor";
}

// The Windows 9x password prompt: its owner is the show's window on the primary
// monitor, so the system places it there, and the cover of the other monitor
// does not hide it.
TEST_F(TwoMonitors, ThePasswordPromptOpensOnThePrimary) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string verifier = std::string(system) + "\\PASSWORD.CPL";
  const Saver saver = PlaceSaver(folder_, "Prompt", ShowPackage());
  // Windows 98 with a password, undone on every way out of the test.
  struct Windows98WithPassword {
    Windows98WithPassword(const std::string& v, const std::string& exe) : verifier(v), exeName(exe) {
      CopyFileOrFail(ProgramFromEnvironment("PROMPT_PASSWORD_CPL"), verifier);
      SetRegistryDword(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveUsePassword", 1);
      SetWindowsVersionFor(exeName, "win98");
    }
    ~Windows98WithPassword() {
      SetRegistryDword(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveUsePassword", 0);
      SetWindowsVersionFor(exeName, "");
      DeleteFileA(verifier.c_str());
    }
    std::string verifier, exeName;
  } windows98(verifier, saver.exeName);

  RunningShow show(saver);
  ASSERT_NE(show.window, nullptr);
  Screen screen;
  ASSERT_TRUE(WaitForTheShow(show, screen));
  // The key comes from the second monitor.
  show.PostTo(show.WindowAt(Centre(second_)), WM_KEYDOWN, VK_SPACE);
  const MessageBox prompt = WaitForMessageBox(show.process.Id(), 5s);
  ASSERT_NE(prompt.hwnd, nullptr) << "no password prompt";
  EXPECT_EQ(prompt.caption, "Windows Screen Saver");
  RECT r{};
  GetWindowRect(prompt.hwnd, &r);
  RECT inside{};
  IntersectRect(&inside, &r, &layout_.primary);
  EXPECT_TRUE(EqualRect(&inside, &r)) << "the prompt " << Describe(r) << " is not on the primary monitor "
                                      << Describe(layout_.primary);
  EXPECT_EQ(GetAncestor(WindowFromPoint(Centre(r)), GA_ROOT), prompt.hwnd) << "the prompt is hidden";
  PumpMessages(300ms);
  Screen withPrompt;
  withPrompt.Save("monitors-prompt.bmp");
  EXPECT_EQ(withPrompt.Count(second_, IsBlack), Area(second_)) << "the second monitor shows something";
  EXPECT_TRUE(PressButton(prompt, "OK"));
  EXPECT_EQ(show.process.WaitExit(5s), 0);
}

// Start and end, several times, for the figures: the show's window on the
// screen (and the covers), and a key during the pause to the process's end.
void StartAndEndFigures(const char* label, const Saver& saver, int monitors) {
  // E2E_FIGURE_RUNS asks for more runs, for a closer comparison.
  const char* asked = std::getenv("E2E_FIGURE_RUNS");
  const int runs = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 5;
  std::vector<long long> appear, keyToEnd;
  for (int run = 0; run < runs; ++run) {
    RunningShow show(saver);
    ASSERT_NE(show.window, nullptr);
    // Every monitor covered: as many visible windows of the show as monitors.
    ASSERT_TRUE(WaitUntil(
        [&] {
          int visible = 0;
          for (HWND hwnd : WindowsOf(show.process.Id())) visible += IsWindowVisible(hwnd) ? 1 : 0;
          return visible == monitors;
        },
        10s));
    appear.push_back(MsSince(show.started));
    PumpMessages(1500ms);  // the slide is in, the pause has begun
    const auto pressed = Clock::now();
    show.PostTo(show.window, WM_KEYDOWN, VK_SPACE);
    ASSERT_EQ(show.process.WaitExit(5s), 0);
    keyToEnd.push_back(MsSince(pressed));
  }
  const auto summary = [](std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    return "median " + std::to_string(v[v.size() / 2]) + " ms, min " + std::to_string(v.front()) + ", max " +
           std::to_string(v.back());
  };
  std::printf("[ figure ] %s: start to every window shown: %s\n", label, summary(appear).c_str());
  std::printf("[ figure ] %s: key to process end: %s\n", label, summary(keyToEnd).c_str());
}

TEST_F(TwoMonitors, StartAndEndFigures) {
  StartAndEndFigures("two monitors", PlaceSaver(folder_, "Figures", ShowPackage()), 2);
  // The same with slides on both monitors: a slide thread each, or one in step.
  for (const MonitorsMode mode : {MonitorsMode::Each, MonitorsMode::Same}) {
    Bytes package = ShowPackage();
    PackageHeader header;
    std::copy(package.begin(), package.begin() + kHeaderSize, header.bytes.begin());
    ASSERT_TRUE(WritePackageOptions(header, {mode, false}));
    std::copy(header.bytes.begin(), header.bytes.end(), package.begin());
    const std::string name(MonitorsName(mode));
    StartAndEndFigures(("two monitors, " + name).c_str(), PlaceSaver(folder_, "Figures " + name, package), 2);
  }
}

TEST(OneMonitor, TheShowIsItsOneWindowAsBefore) {
  ASSERT_TRUE(WaitForMonitorCount(1)) << "this test needs a single monitor";
  Folder folder("onemonitor");
  const Saver saver = PlaceSaver(folder, "One Monitor", ShowPackage());
  {
    RunningShow show(saver);
    ASSERT_NE(show.window, nullptr);
    const RECT primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    Screen screen;
    EXPECT_TRUE(WaitUntil(
        [&] {
          screen = Screen();
          return SlideCentredOnPrimary(screen, primary);
        },
        15s));
    screen.Save("one-monitor-show.bmp");
    int visible = 0;
    for (HWND hwnd : WindowsOf(show.process.Id())) visible += IsWindowVisible(hwnd) ? 1 : 0;
    EXPECT_EQ(visible, 1) << "a single monitor needs no cover";
    RECT r{};
    GetWindowRect(show.window, &r);
    EXPECT_EQ(Describe(r), Describe(primary));
    show.PostTo(show.window, WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(show.process.WaitExit(5s), 0);
  }
  StartAndEndFigures("one monitor", saver, 1);
}

}  // namespace
}  // namespace pavonix::e2e
