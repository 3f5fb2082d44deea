// Where an installed screensaver lives, for the installer that puts it there and
// the engine that removes it again.
//
// Two kinds of install:
//   for everyone   the engine and its package in the system folder, the
//                  uninstall entry under HKEY_LOCAL_MACHINE; needs administrator
//                  rights;
//   only for me    the engine and its package in the user's own folder
//                  <local application data>\Programs\Pavonix\<name>, the entry
//                  under HKEY_CURRENT_USER and a Start-menu folder <name> with
//                  three shortcuts; needs no rights.
// The system's list of screensavers shows only those in the system folders, so
// a per-user screensaver is found again through its shortcuts.
//
// The engine tells which kind it belongs to by the folder it runs from, so a
// per-user install and one for everyone of the same name live side by side and
// each removes only itself.
#pragma once

#include <string>
#include <vector>

#include "paths/path_rules.h"

namespace pavonix {

enum class InstallKind { ForEveryone, OnlyForMe };

// Below HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER; the key's name is the
// screensaver's name.
inline constexpr char kUninstallEntriesKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The engine's own switch that makes it the current screensaver of the user who
// starts it and opens the screensaver settings.  Matched whole, like the
// engine's other switches of its own; hosts never pass it.
inline constexpr char kMakeCurrentSwitch[] = "/pavonix:make-current";

// The per-user install folder for a screensaver name (trimmed), below the
// user's local application data folder; without a trailing backslash.
std::string PerUserInstallFolder(const std::string& localAppData, const std::string& name, const LeadBytes& lead);

// The folder that holds every per-user install, removed with the last of them.
std::string PerUserInstallsFolder(const std::string& localAppData, const LeadBytes& lead);

// Whether the engine at enginePath is a per-user install: it lies in the
// per-user folder of the name its file name gives (the part before the first
// dot).  Paths are compared without regard to the case of ASCII letters, as
// Windows compares them.
InstallKind KindOfEngine(const std::string& enginePath, const std::string& localAppData, const LeadBytes& lead);

// The string values of an uninstall entry, in the order they are written.
struct RegistryString {
  std::string name;
  std::string value;
};
// DisplayName, UninstallString and QuietUninstallString of the engine at
// enginePath (its long path), for a screensaver name (trimmed).  The path is in
// quotes: the list of installed programs starts the string as it stands.
std::vector<RegistryString> UninstallEntryValues(const std::string& name, const std::string& enginePath);

// A shortcut in the screensaver's Start-menu folder; each starts the engine.
struct StartMenuShortcut {
  std::string fileName;   // "<...>.lnk"
  std::string arguments;  // for the engine
  std::string description;
};
// The Start-menu folder's name, and its shortcuts: make it the current
// screensaver, its settings, and its removal.
std::string StartMenuFolderName(const std::string& name);
std::vector<StartMenuShortcut> StartMenuShortcuts(const std::string& name);

}  // namespace pavonix
