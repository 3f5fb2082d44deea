// The real pavonix.exe as a screensaver: the full-screen show, its exit rules,
// the preview in a host window, and the Windows 9x password, driven from this
// test process under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

constexpr char kShowClass[] = "PavonixFullScreen";
constexpr Color kOrange{0x20, 0x80, 0xF0};  // B, G, R

Bytes SolidJpeg(int w, int h, Color c) {
  test::JpegPlan plan;
  plan.width = w;
  plan.height = h;
  plan.quality = 100;
  plan.pixel = [c](int, int) { return std::array<uint8_t, 4>{c.R, c.G, c.B, 0}; };
  return test::MakeJpeg(plan);
}

struct PackageOptions {
  uint16_t interval = 60;
  std::string effects = std::string(126, '1');
  bool ignoreMouseMove = false;
  int slides = 1;
};

Bytes ShowPackage(const PackageOptions& o) {
  test::PackagePlan plan;
  plan.header.SetInterval(o.interval);
  plan.header.SetEffectMask(o.effects);
  plan.header.SetIgnoreMouseMove(o.ignoreMouseMove ? 1 : 0);
  const Color colours[] = {kOrange, Color{0xF0, 0x40, 0x30}};
  for (int i = 0; i < o.slides; ++i) plan.slides.push_back(SolidJpeg(320, 240, colours[i % 2]));
  return test::MakePackage(plan);
}

// A running show: the process and its window, shown and ready for input.
struct RunningShow {
  explicit RunningShow(const Saver& saver) : process("\"" + saver.scr + "\" /s") {
    window = WaitForWindow(process.Id(), kShowClass, 10s);
  }
  // Past the first tick of the show's 2-second timer, so that the one move that
  // Windows reports when a window appears under the pointer is forgotten.
  void PastFirstTick() { PumpMessages(2300ms); }
  void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { PostMessageA(window, message, wParam, lParam); }

  Process process;
  HWND window = nullptr;
};

std::string Screenshots() {
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  return dir;
}

TEST(Show, CoversTheScreenDrawsTheSlideAndEndsOnAKey) {
  Folder folder("show");
  const Saver saver = PlaceSaver(folder, "Orange Show", ShowPackage({}));
  RunningShow show(saver);
  ASSERT_NE(show.window, nullptr) << "no show window";

  EXPECT_EQ(WindowText(show.window), "Screensaver SlideShow(Tessimar Inc)");
  RECT r{};
  GetWindowRect(show.window, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  const LONG_PTR style = GetWindowLongPtrA(show.window, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
  EXPECT_TRUE(GetWindowLongPtrA(show.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(ScreensaverRunning());

  // The slide arrives through its transition (a zoom stretches part of it over
  // the whole screen on the way) and then stands centred on black.
  Bitmap screen;
  const bool drawn = WaitForSlideOnBlack(kOrange, 320, 240, 15s, &screen);
  if (!Screenshots().empty()) SaveBitmap(screen, Screenshots() + "\\show.bmp");
  EXPECT_TRUE(drawn) << "centre pixel " << DescribePixel(screen, r.right / 2, r.bottom / 2);

  // During the 60-second pause after the slide, a key ends the show at once.
  const auto pressed = std::chrono::steady_clock::now();
  show.Post(WM_KEYDOWN, VK_SHIFT);
  EXPECT_EQ(show.process.WaitExit(5s), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
  std::printf("[ figure ] key to process end during a 60 s pause: %lld ms\n", static_cast<long long>(ms.count()));
  EXPECT_FALSE(ScreensaverRunning());
}

TEST(Show, EveryQualifyingInputEndsItAndTheDesktopComesBack) {
  struct Case {
    const char* label;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"Alt", WM_SYSKEYDOWN, VK_MENU},
      {"F10", WM_SYSKEYDOWN, VK_F10},
      {"a letter", WM_KEYDOWN, 'A'},
      {"a button press", WM_LBUTTONDOWN, MK_LBUTTON},
      {"a button release alone", WM_RBUTTONUP, 0},
      {"a close from outside", WM_CLOSE, 0},
  };
  Folder folder("input");
  const Saver saver = PlaceSaver(folder, "Input", ShowPackage({}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunningShow show(saver);
    ASSERT_NE(show.window, nullptr);
    show.Post(c.message, c.wParam);
    EXPECT_EQ(show.process.WaitExit(5s), 0);
    EXPECT_FALSE(ScreensaverRunning());
  }
}

TEST(Show, TheWindowInFrontBeforeTheShowComesBack) {
  // A window of this test stands for the one the user was working in.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "E2EWorkWindow";
  RegisterClassA(&wc);
  const HWND work = CreateWindowA("E2EWorkWindow", "work", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                  nullptr, nullptr, wc.hInstance, nullptr);
  SetForegroundWindow(work);
  PumpMessages(300ms);
  ASSERT_EQ(GetForegroundWindow(), work);

  Folder folder("foreground");
  const Saver saver = PlaceSaver(folder, "Foreground", ShowPackage({}));
  {
    RunningShow show(saver);
    ASSERT_NE(show.window, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == show.window; }, 3s));
    show.Post(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(show.process.WaitExit(5s), 0);
  }
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == work; }, 2s));
  DestroyWindow(work);
}

TEST(Show, SixMovesBetweenTicksAreToleratedAndTheSeventhEndsIt) {
  Folder folder("moves");
  const Saver saver = PlaceSaver(folder, "Moves", ShowPackage({}));
  RunningShow show(saver);
  ASSERT_NE(show.window, nullptr);
  show.PastFirstTick();
  // Each burst starts with a tick of the show's timer (its WM_TIMER, posted
  // ahead of the moves), so that neither the real ticks nor a move Windows
  // reports by itself can fall between the counted ones.
  const auto burst = [&](int moves) {
    show.Post(WM_TIMER, 1);
    for (int i = 0; i < moves; ++i) show.Post(WM_MOUSEMOVE, 0, MAKELPARAM(10 + i, 10));
  };
  burst(6);
  ASSERT_TRUE(PostedMessagesHandled(show.window, 5s)) << "six moves ended the show, or it stopped answering";
  EXPECT_TRUE(ScreensaverRunning()) << "six moves ended the show";
  EXPECT_TRUE(show.process.Running());
  burst(7);
  EXPECT_EQ(show.process.WaitExit(5s), 0);
}

TEST(Show, IgnoredMovesAndTheScreensaverCommandChangeNothing) {
  Folder folder("ignore");
  PackageOptions options;
  options.ignoreMouseMove = true;
  const Saver saver = PlaceSaver(folder, "Ignore", ShowPackage(options));
  RunningShow show(saver);
  ASSERT_NE(show.window, nullptr);
  for (int i = 0; i < 40; ++i) show.Post(WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
  DWORD_PTR result = 0;
  SendMessageTimeoutA(show.window, WM_SYSCOMMAND, SC_SCREENSAVE, 0, SMTO_ABORTIFHUNG, 2000, &result);
  EXPECT_EQ(result, 1u) << "SC_SCREENSAVE is swallowed";
  ASSERT_TRUE(PostedMessagesHandled(show.window, 5s)) << "the moves ended the show, or it stopped answering";
  EXPECT_TRUE(show.process.Running());
  EXPECT_TRUE(ScreensaverRunning());
  show.Post(WM_LBUTTONUP);
  EXPECT_EQ(show.process.WaitExit(5s), 0);
}

TEST(Show, EndsAtOnceInTheMiddleOfATransition) {
  // Two slides, no pause, and only region effects with 60 ms between frames: the
  // slide thread is always in a transition of 21 frames, 1.26 s at least.  The
  // key is posted as soon as the show's window exists, most often before it is
  // shown: the show takes it once its message loop runs, which begins just after
  // its thread has started the first transition.  Ending at once means ending
  // well before that transition could have run to its end.
  constexpr auto kTransition = 21 * 60ms;
  Folder folder("transition");
  PackageOptions options;
  options.interval = 0;
  options.slides = 2;
  options.effects = std::string(59, '0') + "11111";
  const Saver saver = PlaceSaver(folder, "Transition", ShowPackage(options));
  Process process("\"" + saver.scr + "\" /s");
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (HWND h : WindowsOf(process.Id())) {
          if (ClassOf(h) == kShowClass) window = h;
        }
        return window != nullptr;
      },
      10s))
      << "no show window";
  const auto pressed = std::chrono::steady_clock::now();
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(process.WaitExit(5s), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
  std::printf("[ figure ] key to process end during the first transition: %lld ms\n",
              static_cast<long long>(ms.count()));
  EXPECT_LT(ms, kTransition) << "the show waited for the transition to end";
}

TEST(Show, WithoutAPackageItEndsWithCodeOneAndChangesNothing) {
  Folder folder("nopackage");
  const Saver saver = PlaceSaver(folder, "Missing", {});
  CURSORINFO before{};
  before.cbSize = sizeof before;
  GetCursorInfo(&before);
  Process process("\"" + saver.scr + "\" /s");
  EXPECT_EQ(process.WaitExit(10s), 1);
  EXPECT_FALSE(ScreensaverRunning());
  CURSORINFO after{};
  after.cbSize = sizeof after;
  GetCursorInfo(&after);
  EXPECT_EQ(after.flags & CURSOR_SHOWING, before.flags & CURSOR_SHOWING);
}

// ------------------------------------------------------------------------------
// The preview, in a host window of this test that stands for the Display
// Properties dialog's preview area.

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct PreviewHost {
  PreviewHost() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "E2EPreviewHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&wc);
    dialog = CreateWindowA("E2EPreviewHost", "Display Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                           300, nullptr, nullptr, wc.hInstance, nullptr);
    area = CreateWindowA("E2EPreviewHost", "", WS_CHILD | WS_VISIBLE, 40, 30, 152, 112, dialog, nullptr,
                         wc.hInstance, nullptr);
  }
  ~PreviewHost() {
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  std::string Handle() const { return std::to_string(reinterpret_cast<INT_PTR>(area)); }

  HWND dialog = nullptr;
  HWND area = nullptr;
};

TEST(Preview, FillsTheAreaAsADisabledChildAndEndsWhenTheAreaGoes) {
  Folder folder("preview");
  const Saver saver = PlaceSaver(folder, "Preview", ShowPackage({}));
  PreviewHost host;
  Process process("\"" + saver.scr + "\" /p " + host.Handle());
  HWND child = nullptr;
  // Found once it is whole: a child is linked into its parent before its
  // creation has made it visible.
  ASSERT_TRUE(WaitUntil(
      [&] { return (child = GetWindow(host.area, GW_CHILD)) != nullptr && IsWindowVisible(child); }, 10s));
  RECT r{};
  GetWindowRect(child, &r);
  RECT area{};
  GetWindowRect(host.area, &area);
  EXPECT_EQ(r.left - area.left, 0);
  EXPECT_EQ(r.top - area.top, 0);
  EXPECT_EQ(r.right - r.left, 152);
  EXPECT_EQ(r.bottom - r.top, 112);
  const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_DISABLED), WS_CHILD | WS_VISIBLE | WS_DISABLED);
  DWORD pid = 0;
  GetWindowThreadProcessId(child, &pid);
  EXPECT_EQ(pid, process.Id());

  PumpMessages(1500ms);
  EXPECT_TRUE(process.Running());
  const auto gone = std::chrono::steady_clock::now();
  DestroyWindow(host.dialog);
  EXPECT_EQ(process.WaitExit(3s), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gone);
  std::printf("[ figure ] preview end after its area went: %lld ms\n", static_cast<long long>(ms.count()));
}

TEST(Preview, AHandleThatNamesNoWindowEndsAtOnce) {
  Folder folder("nohost");
  const Saver saver = PlaceSaver(folder, "NoHost", ShowPackage({}));
  Process process("\"" + saver.scr + "\" /p 123456");
  EXPECT_EQ(process.WaitExit(5s), 0);
}

TEST(Preview, WithoutAPackageItEndsWithCodeOne) {
  Folder folder("previewnopackage");
  const Saver saver = PlaceSaver(folder, "NoPackage", {});
  PreviewHost host;
  Process process("\"" + saver.scr + "\" /p " + host.Handle());
  EXPECT_EQ(process.WaitExit(10s), 1);
  EXPECT_EQ(GetWindow(host.area, GW_CHILD), nullptr);
}

}  // namespace
}  // namespace pavonix::e2e
