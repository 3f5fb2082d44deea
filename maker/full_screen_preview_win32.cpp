#include "maker/full_screen_preview_win32.h"

#include <thread>

#include "ui/window_win32.h"

namespace pavonix::maker {

void StartFullScreenShow(const std::string& engine, const std::string& package, HWND window, UINT ended) {
  const size_t dot = package.find_last_of('.');
  const std::string screensaver = package.substr(0, dot) + ".scr";
  if (!CopyFileA(engine.c_str(), screensaver.c_str(), FALSE)) ui::RaiseLastError("Cannot copy " + engine);
  std::string commandLine = "\"" + screensaver + "\" /s";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(screensaver.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ui::RaiseLastError("Cannot start " + screensaver);
  }
  CloseHandle(process.hThread);
  // The show ends on its own terms (a key, a click); a thread waits for it.
  std::thread([handle = process.hProcess, window, ended] {
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    PostMessageA(window, ended, 0, 0);
  }).detach();
}

}  // namespace pavonix::maker
