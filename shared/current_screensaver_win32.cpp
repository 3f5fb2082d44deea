/*
 * Hands each current-screensaver setting to a Windows call: the profile-string functions for the
 * INI files, the registry for the Desktop value, and SystemParametersInfo to switch the
 * screensaver on. MakeEngineCurrentAndOpenSettings fills one of these settings objects through
 * MakeCurrentScreensaver, giving it the engine's bare file name and start path, and then opens the
 * Screen Saver page.
 */
#include "shared/current_screensaver_win32.h"

#include <windows.h>

#include <shellapi.h>

#include "paths/path_rules.h"
#include "shared/short_path_win32.h"

namespace pavonix {

void Win32CurrentScreensaverSettings::WriteWinIniString(const std::string& section, const std::string& key,
                                                        const std::string& value) {
  WriteProfileStringA(section.c_str(), key.c_str(), value.c_str());
}

void Win32CurrentScreensaverSettings::WriteIniString(const std::string& section, const std::string& key,
                                                     const std::string& value, const std::string& file) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

void Win32CurrentScreensaverSettings::WriteDesktopSetting(const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  // Creates the Desktop key when it is missing and asks only for the right to set values; if the
  // key cannot be opened, nothing is written and nothing is reported.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The byte count includes the terminating null that REG_SZ data carries: "C:\A.SCR" has 8
  // characters and is written as 9 bytes.
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

void Win32CurrentScreensaverSettings::SetScreensaverActive(bool active) {
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, 0);
}

std::string StartPathOf(const std::string& path) {
  const std::string shortPath = SystemShortPath(path);
  // An empty short path means the file system gives none, so the long path is used as it stands.
  return shortPath.empty() ? path : shortPath;
}

int MakeEngineCurrentAndOpenSettings(const std::string& enginePath) {
  Win32CurrentScreensaverSettings settings;
  MakeCurrentScreensaver(settings, std::string(NamePart(enginePath, SystemLeadBytes())), StartPathOf(enginePath));
  // The result of ShellExecuteA is not checked, so the exit code stays 0 even when the settings
  // page fails to open.
  ShellExecuteA(nullptr, "open", "control.exe", "desk.cpl,,@screensaver", nullptr, SW_SHOWNORMAL);
  return 0;
}

}  // namespace pavonix
