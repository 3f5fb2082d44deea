// Entry point of pavonix.exe.  The run mode is decided before any window exists;
// the process never creates a window of its own besides the one its mode starts.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "engine/package/saver_comm.h"
#include "engine/settings/elevated_write.h"
#include "engine/settings/saver_config_win32.h"
#include "engine/startup/command_line.h"
#include "engine/startup/dispatch.h"
#include "engine/uninstall/uninstall_win32.h"
#include "engine/windows/change_password_win32.h"
#include "engine/windows/full_screen_win32.h"
#include "engine/windows/preview_win32.h"
#include "shared/current_screensaver_win32.h"
#include "ui/dpi_win32.h"
#include "ui/window_win32.h"

namespace {

// An error that nothing else handled: tell the user, then end with exit code 1.
void ReportUnhandled(const char* message) {
  MessageBoxA(nullptr, message, pavonix::ui::ApplicationTitle().c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace pavonix;
  const std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
  const StartupState state = ParseRunMode(arguments);
  const HWND previousForeground = state.mode == RunMode::Show ? GetForegroundWindow() : nullptr;
  ui::MakeProcessDpiAware();

  ModeHandlers handlers;
  handlers.showWindow = [] { return RunFullScreenShow(); };
  handlers.previewWindow = [](int32_t parent) { return RunPreview(parent); };
  handlers.changePassword = [](int32_t parent) { RunChangePassword(parent); };
  handlers.settingsDialog = [] { return RunSettingsDialog(); };
  handlers.runUninstall = [](bool elevatedRestart, bool silent) { return RunUninstall(elevatedRestart, silent); };
  handlers.makeCurrent = [] { return MakeEngineCurrentAndOpenSettings(EngineFilePath()); };
  // No window and no message box: the settings dialog that started this
  // instance reports the outcome from the exit code.
  handlers.writeSettings = [&arguments] {
    return RunWriteSettings(arguments, ProcessSaverComm(), EngineFilePath(), SystemLeadBytes());
  };
  handlers.restoreForeground = [previousForeground] {
    if (previousForeground) SetForegroundWindow(previousForeground);
  };
  try {
    return Dispatch(state, handlers);
  } catch (const std::exception& e) {
    // The quiet uninstall shows nothing, not even an error it did not expect.
    if (state.mode == RunMode::Uninstall && state.silent) return 1;
    ReportUnhandled(e.what());
  } catch (...) {
    if (state.mode == RunMode::Uninstall && state.silent) return 1;
    ReportUnhandled("Unknown error");
  }
  return 1;
}
