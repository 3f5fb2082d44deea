// Making a screensaver the current one of the user who runs this: what the
// installer does at the end of an install, and the engine when its Start-menu
// shortcut asks it to (kMakeCurrentSwitch).
//
// Three places name it, each for another generation of Windows: WIN.INI's and
// SYSTEM.INI's [boot] sections (on Windows NT the system maps both into the
// user's registry), and HKEY_CURRENT_USER\Control Panel\Desktop, SCRNSAVE.EXE,
// the value today's Windows starts the screensaver by.  All three belong to the
// user, so they are written by the user's own process, never by one started
// with an administrator's rights, which may be another account's.
#pragma once

#include <string>

namespace pavonix {

class CurrentScreensaverSettings {
 public:
  virtual ~CurrentScreensaverSettings() = default;
  // WIN.INI through WriteProfileStringA, and a profile file of the Windows
  // folder through WritePrivateProfileStringA.  Their failures are not reported.
  virtual void WriteWinIniString(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                              const std::string& file) = 0;
  // A string value of HKEY_CURRENT_USER\Control Panel\Desktop; a failure is
  // not reported.
  virtual void WriteDesktopSetting(const std::string& name, const std::string& value) = 0;
  // SPI_SETSCREENSAVEACTIVE, without writing the user profile.
  virtual void SetScreensaverActive(bool active) = 0;
};

// Makes the screensaver current: winIniName is the file name alone (WIN.INI
// names no folder), startPath the path the system starts it by (its short form
// where the file system gives one: the system does not quote it).
void MakeCurrentScreensaver(CurrentScreensaverSettings& settings, const std::string& winIniName,
                            const std::string& startPath);

}  // namespace pavonix
