/*
 * Routes the parsed mode to one handler and returns its exit code; an empty handler gives 0. Show
 * has a second step, restoreForeground, which runs only after the show returned 0.
 */
#include "engine/startup/dispatch.h"

namespace pavonix {

int Dispatch(const StartupState& state, const ModeHandlers& handlers) {
  switch (state.mode) {
    case RunMode::Show: {
      const int code = handlers.showWindow ? handlers.showWindow() : 0;
      // A show that found no package ends the process at once, changing nothing.
      if (code != 0) return code;
      if (handlers.restoreForeground) handlers.restoreForeground();
      return code;
    }
    case RunMode::SettingsNoArgument:
    case RunMode::Settings:
      return handlers.settingsDialog ? handlers.settingsDialog() : 0;
    case RunMode::Uninstall:
      return handlers.runUninstall ? handlers.runUninstall(state.elevatedRestart, state.silent) : 0;
    case RunMode::WriteSettings:
      return handlers.writeSettings ? handlers.writeSettings() : 0;
    case RunMode::MakeCurrent:
      return handlers.makeCurrent ? handlers.makeCurrent() : 0;
    case RunMode::Preview:
      // A parentWindow of 0 means the handle was missing or unreadable, so nothing starts and the
      // exit code is 0.
      if (state.parentWindow != 0 && handlers.previewWindow) return handlers.previewWindow(state.parentWindow);
      return 0;
    case RunMode::ChangePassword:
      if (state.parentWindow != 0 && handlers.changePassword) handlers.changePassword(state.parentWindow);
      // The changePassword handler returns nothing, so this mode always ends with 0.
      return 0;
  }
  // Reached only for a value outside the named enumerators.
  return 0;
}

}  // namespace pavonix
