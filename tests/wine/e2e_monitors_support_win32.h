// What the tests of the show on several monitors share: the monitors as the
// system lists them, a picture of every monitor, and a running show.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {

using Clock = std::chrono::steady_clock;

constexpr char kShowClass[] = "PavonixFullScreen";

inline long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

inline bool Near(Color a, Color b) {
  auto d = [](uint8_t x, uint8_t y) { return x > y ? x - y : y - x; };
  return d(a.R, b.R) <= 12 && d(a.G, b.G) <= 12 && d(a.B, b.B) <= 12;
}
inline bool IsMagenta(Color c) { return c.R >= 200 && c.G <= 60 && c.B >= 200; }
inline bool IsBlack(Color c) { return c.R == 0 && c.G == 0 && c.B == 0; }

// The monitors as the system lists them.
struct Layout {
  RECT primary{};
  std::vector<RECT> others;
};

inline BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(monitor, &info);
  auto* layout = reinterpret_cast<Layout*>(param);
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    layout->primary = info.rcMonitor;
  } else {
    layout->others.push_back(info.rcMonitor);
  }
  return TRUE;
}

inline Layout MonitorLayout() {
  Layout layout;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&layout));
  return layout;
}

// Wine reads the monitors when its server starts, and a program may ask before
// the desktop has published them: wait for the count the test needs.
inline bool WaitForMonitorCount(int count) {
  return WaitUntil([count] { return GetSystemMetrics(SM_CMONITORS) == count; }, std::chrono::seconds(15));
}

inline std::string Describe(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%ld, %ld, %ld, %ld)", static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
  return text;
}

inline POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A picture of every monitor, read in screen coordinates.
struct Screen {
  Screen() : origin{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)},
             picture(CaptureVirtualScreen()) {}
  Color At(int x, int y) const { return picture.Pixel(x - origin.x, y - origin.y); }
  // How many pixels of r (screen coordinates) satisfy the test.
  template <class Test>
  int Count(const RECT& r, Test test) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += test(At(x, y)) ? 1 : 0;
    }
    return n;
  }
  void Save(const std::string& name) const {
    const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
    if (!dir.empty()) SaveBitmap(picture, dir + "\\" + name);
  }
  POINT origin;
  Bitmap picture;
};

// A running show and its windows.
struct RunningShow {
  explicit RunningShow(const Saver& saver) : started(Clock::now()), process("\"" + saver.scr + "\" /s") {
    window = WaitForWindow(process.Id(), kShowClass, std::chrono::seconds(10));
  }
  // The visible window of the show that lies at the screen point.
  HWND WindowAt(POINT p) const {
    const HWND hwnd = WindowFromPoint(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == process.Id() ? hwnd : nullptr;
  }
  void PostTo(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    PostMessageA(hwnd, message, wParam, lParam);
  }
  Clock::time_point started;
  Process process;
  HWND window = nullptr;
};

}  // namespace pavonix::e2e
