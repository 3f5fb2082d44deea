// The window layer under errors of paints and timers: a window whose paint and
// timer fail at every turn gets one error box for each, opened after the
// failing message rather than inside it, and goes on running.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/window_win32.h"

namespace pavonix::ui {
namespace {

class FailingWindow final : public Window {
 public:
  FailingWindow() {
    ClassSpec windowClass;
    windowClass.name = "PavonixFailingWindow";
    CreateSpec spec;
    spec.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    spec.width = spec.height = 200;
    Create(windowClass, spec);
    StartTimer(1, 10);
  }
  int paints = 0;
  int ticks = 0;
  int clicks = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        ++paints;
        PAINTSTRUCT ps;
        BeginPaint(Handle(), &ps);
        EndPaint(Handle(), &ps);
        throw std::runtime_error("the paint failed");
      }
      case WM_TIMER:
        ++ticks;
        InvalidateRect(Handle(), nullptr, FALSE);
        throw std::runtime_error("the timer failed");
      case WM_APP:
        ++clicks;
        throw std::runtime_error("the click failed");
      default: return DefaultProc(message, wParam, lParam);
    }
  }
};

// The message the thread dispatches now, and what each error box saw when it opened.
UINT dispatching = 0;
struct Box {
  UINT during;
  std::string text;
};
std::vector<Box> boxes;

LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND box = reinterpret_cast<HWND>(wParam);
    char name[32] = {};
    GetClassNameA(box, name, sizeof name);
    if (std::string(name) == "#32770") {
      char text[256] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      boxes.push_back({dispatching, text});
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WindowErrors, APaintOrATimerThatKeepsFailingIsToldOnceAndNotFromInsideIt) {
  boxes.clear();
  const HHOOK hook = SetWindowsHookExA(WH_CBT, &WatchBoxes, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  {
    FailingWindow window;
    // Runs the thread's messages until the window has failed many times over.
    MSG msg;
    while ((window.ticks < 40 || window.paints < 10) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      dispatching = msg.message;
      DispatchMessageA(&msg);
      dispatching = 0;
    }
    // An error of any other message is told at once, every time.
    for (int i = 0; i < 2; ++i) SendMessageA(window.Handle(), WM_APP, 0, 0);
    EXPECT_EQ(window.clicks, 2);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      dispatching = msg.message;
      DispatchMessageA(&msg);
      dispatching = 0;
    }
  }
  UnhookWindowsHookEx(hook);
  std::vector<std::string> texts;
  for (const Box& b : boxes) {
    texts.push_back(b.text);
    EXPECT_NE(b.during, static_cast<UINT>(WM_PAINT)) << b.text;
    EXPECT_NE(b.during, static_cast<UINT>(WM_TIMER)) << b.text;
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"the click failed", "the click failed", "the paint failed",
                                             "the timer failed"}));
}

}  // namespace
}  // namespace pavonix::ui
