/*
 * Names the screensaver in WIN.INI by its bare file name and in SYSTEM.INI and the Desktop
 * registry value by its start path, then switches the screensaver on.
 */
#include "shared/current_screensaver.h"

namespace pavonix {

void MakeCurrentScreensaver(CurrentScreensaverSettings& settings, const std::string& winIniName,
                            const std::string& startPath) {
  settings.WriteWinIniString("boot", "SCRNSAVE.EXE", winIniName);
  settings.WriteIniString("boot", "SCRNSAVE.EXE", startPath, "SYSTEM.INI");
  settings.WriteDesktopSetting("SCRNSAVE.EXE", startPath);
  settings.SetScreensaverActive(true);
}

}  // namespace pavonix
