/*
 * Builds the per-user install paths, tells an engine's install kind from its own path, and
 * produces the uninstall entry values and Start-menu shortcuts for a screensaver name.
 * KindOfEngine rebuilds the per-user folder for the name taken from the engine's file name and
 * compares it with the folder the engine runs from.
 */
#include "shared/install_layout.h"

#include <algorithm>

namespace pavonix {
namespace {

constexpr char kProgramsBelowLocalAppData[] = "Programs";
constexpr char kPavonixFolder[] = "Pavonix";

// Only A to Z are lowered, so accented letters and the bytes of double-byte characters must match
// exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SamePath(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

std::string PerUserInstallsFolder(const std::string& localAppData, const LeadBytes& lead) {
  // For example, "C:\Users\a\AppData\Local" becomes "C:\Users\a\AppData\Local\Programs\Pavonix"; a
  // trailing backslash on the input does not double up.
  return IncludeTrailingBackslash(localAppData, lead) + kProgramsBelowLocalAppData + "\\" + kPavonixFolder;
}

std::string PerUserInstallFolder(const std::string& localAppData, const std::string& name, const LeadBytes& lead) {
  return PerUserInstallsFolder(localAppData, lead) + "\\" + name;
}

InstallKind KindOfEngine(const std::string& enginePath, const std::string& localAppData, const LeadBytes& lead) {
  // Without a local application data folder, no per-user folder can exist, so the engine counts as
  // installed for everyone.
  if (localAppData.empty()) return InstallKind::ForEveryone;
  const std::string_view name = NamePart(enginePath, lead);
  const size_t dot = FindFirstCharOf(name, ".", lead);
  // With no dot, or a dot as the first character, there is no name to rebuild a per-user folder
  // from.
  if (dot == std::string_view::npos || dot == 0) return InstallKind::ForEveryone;
  const std::string folder = ExcludeTrailingBackslash(FolderPart(enginePath, lead), lead);
  // For example, "...\Local\Programs\Pavonix\Reef\Reef.scr" gives the name "Reef" and the folder
  // "...\Pavonix\Reef", which match, so the result is OnlyForMe.
  return SamePath(folder, PerUserInstallFolder(localAppData, std::string(name.substr(0, dot)), lead))
             ? InstallKind::OnlyForMe
             : InstallKind::ForEveryone;
}

std::vector<RegistryString> UninstallEntryValues(const std::string& name, const std::string& enginePath) {
  // The quoted path is shared: /U is appended for the normal uninstall and /U /S for the quiet
  // one.
  const std::string quoted = "\"" + enginePath + "\"";
  return {
      {"DisplayName", name + " Screensaver"},
      {"UninstallString", quoted + " /U"},
      {"QuietUninstallString", quoted + " /U /S"},
  };
}

std::string StartMenuFolderName(const std::string& name) { return name; }

std::vector<StartMenuShortcut> StartMenuShortcuts(const std::string& name) {
  return {
      {"Use " + name + " as my screensaver.lnk", kMakeCurrentSwitch,
       "Makes " + name + " your screensaver and opens the screensaver settings"},
      {name + " settings.lnk", "/c", "The settings of the " + name + " screensaver"},
      {"Uninstall " + name + ".lnk", "/U", "Removes the " + name + " screensaver from this PC"},
  };
}

}  // namespace pavonix
