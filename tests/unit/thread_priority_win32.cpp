// The slide thread's priority hook, on whatever Windows version the test runs
// under (the Wine tests run this program as several versions).
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "engine/transitions/slide_thread.h"

namespace pavonix {
namespace {

// The priority the slide thread must get on each Windows version, by the numbers
// GetVersionExA reports: time-critical on Windows 2000 and the XP family only.
struct VersionCase {
  const char* name;
  DWORD major, minor, platform;
  int priority;
};
constexpr VersionCase kVersions[] = {
    {"Windows 95", 4, 0, VER_PLATFORM_WIN32_WINDOWS, THREAD_PRIORITY_NORMAL},
    {"Windows 98", 4, 10, VER_PLATFORM_WIN32_WINDOWS, THREAD_PRIORITY_NORMAL},
    {"Windows Me", 4, 90, VER_PLATFORM_WIN32_WINDOWS, THREAD_PRIORITY_NORMAL},
    {"Windows NT 4.0", 4, 0, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_NORMAL},
    {"Windows 2000", 5, 0, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_TIME_CRITICAL},
    {"Windows XP", 5, 1, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_TIME_CRITICAL},
    {"Windows Server 2003", 5, 2, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_TIME_CRITICAL},
    {"Windows Vista", 6, 0, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_NORMAL},
    {"Windows 7", 6, 1, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_NORMAL},
    {"Windows 8", 6, 2, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_NORMAL},
    {"Windows 10", 10, 0, VER_PLATFORM_WIN32_NT, THREAD_PRIORITY_NORMAL},
};

TEST(SlideThreadPriority, TimeCriticalOnlyOnWindows2000AndTheXPFamily) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
  const VersionCase* version = nullptr;
  for (const VersionCase& v : kVersions) {
    if (v.major == info.dwMajorVersion && v.minor == info.dwMinorVersion && v.platform == info.dwPlatformId) {
      version = &v;
    }
  }
  ASSERT_NE(version, nullptr) << "no row for version " << info.dwMajorVersion << "." << info.dwMinorVersion
                              << ", platform " << info.dwPlatformId;

  int got = THREAD_PRIORITY_ERROR_RETURN;
  std::thread slideThread([&] {
    RaiseSlideThreadPriority();
    got = GetThreadPriority(GetCurrentThread());
  });
  slideThread.join();
  EXPECT_EQ(got, version->priority) << version->name;
}

}  // namespace
}  // namespace pavonix
