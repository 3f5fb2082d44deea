// Turning the engine's command line into a run mode, once, at process start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/arguments.h"
#include "engine/system/int32_text.h"

namespace pavonix {

enum class RunMode : int32_t {
  SettingsNoArgument = 1,  // no argument at all
  Settings = 2,            // /c, /c:1234
  Show = 3,                // /s and every other switch
  Preview = 4,             // /p <parent window>
  ChangePassword = 5,      // /a <parent window>
  Uninstall = 6,           // /u
  // Not a screensaver switch: the settings dialog starts the engine so, with
  // administrator rights, to write a package it may not write itself.
  WriteSettings = 7,       // /pavonix:write-settings <package> <interval> <order> <sound off>
  // Not a screensaver switch either: the Start-menu shortcut of a per-user
  // install starts the engine so, to make it the user's screensaver.
  MakeCurrent = 8,         // /pavonix:make-current
};

// A window handle given on the command line, read as TryReadInt32 reads it;
// 0 for any failure.
int32_t ReadWindowHandle(std::string_view text);

struct StartupState {
  RunMode mode = RunMode::SettingsNoArgument;
  int32_t parentWindow = 0;  // 0 when the mode takes none or the number is bad
  // Uninstall mode only: this instance was started by another one to run with
  // administrator rights (kElevatedRestartSwitch after the first argument).
  bool elevatedRestart = false;
  // Uninstall mode only: /S after the first argument (either case, "/" or
  // "-"): the quiet uninstall, which asks nothing and shows nothing.
  bool silent = false;
};

// Decides the run mode from the split arguments (element 0 is the program name).
StartupState ParseRunMode(const std::vector<std::string>& arguments);

}  // namespace pavonix
