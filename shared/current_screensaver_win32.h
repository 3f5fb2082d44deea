// The current screensaver on Windows, and the engine's mode that makes itself
// the current one.
#pragma once

#include <string>

#include "shared/current_screensaver.h"

namespace pavonix {

class Win32CurrentScreensaverSettings : public CurrentScreensaverSettings {
 public:
  void WriteWinIniString(const std::string& section, const std::string& key, const std::string& value) override;
  void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& file) override;
  void WriteDesktopSetting(const std::string& name, const std::string& value) override;
  void SetScreensaverActive(bool active) override;
};

// The path the system starts the file by: its short form, or the path itself
// where the file system gives none.
std::string StartPathOf(const std::string& path);

// The engine at enginePath becomes the current screensaver, then the system's
// screensaver settings open ("control desk.cpl,,@screensaver", which Windows
// Vista to 11 open on the Screen Saver page), so that the user sees it chosen
// and can set the wait.  Returns the exit code: 0.
int MakeEngineCurrentAndOpenSettings(const std::string& enginePath);

}  // namespace pavonix
