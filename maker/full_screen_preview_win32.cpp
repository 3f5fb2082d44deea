#include "maker/full_screen_preview_win32.h"

#include <stdexcept>
#include <thread>

#include "authoring/file_work.h"
#include "maker/maker_system_win32.h"
#include "paths/utf8_names.h"
#include "ui/window_win32.h"

namespace pavonix::maker {

void StartFullScreenShow(const std::string& engine, const std::string& package, HWND window, UINT ended) {
  const size_t dot = package.find_last_of('.');
  const std::string screensaver = package.substr(0, dot) + ".scr";
  if (!CopyFileW(WideFromUtf8(engine).c_str(), WideFromUtf8(screensaver).c_str(), FALSE)) {
    ui::RaiseLastError("Cannot copy " + engine);
  }
  // The engine takes its own name, and its package's by it, in the ANSI code
  // page: it is started by a name it can read back.
  const size_t slash = screensaver.find_last_of('\\');
  const std::string folder = screensaver.substr(0, slash);
  const std::optional<std::string> readable = ForAnsiPrograms(folder);
  if (!readable) {
    throw std::runtime_error("The show cannot be started in " + folder +
                             ": the folder's name holds letters that this PC's code page lacks.");
  }
  const std::string program = *readable + screensaver.substr(slash);
  std::string commandLine = "\"" + program + "\" /s";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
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
