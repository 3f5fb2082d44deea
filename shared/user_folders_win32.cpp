/*
 * Asks the shell for per-user folders, expands short paths to their long form, and removes a
 * per-user install's Start-menu shortcuts by the names that install_layout gives for a
 * screensaver.
 */
#include "shared/user_folders_win32.h"

#include <windows.h>

#include <shlobj.h>

#include "paths/path_rules.h"
#include "shared/install_layout.h"

namespace pavonix {
namespace {

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  // MAX_PATH is the buffer size SHGetFolderPathA requires, and SHGFP_TYPE_CURRENT asks for the
  // folder's present location.
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return ExcludeTrailingBackslash(path, SystemLeadBytes());
}

}  // namespace

std::string LocalAppDataFolder() { return ShellFolder(CSIDL_LOCAL_APPDATA); }

std::string StartMenuProgramsFolder() { return ShellFolder(CSIDL_PROGRAMS); }

std::string LongPath(const std::string& path) {
  // With no buffer, the call returns the size needed, counting the terminating null.
  const DWORD length = GetLongPathNameA(path.c_str(), nullptr, 0);
  if (length == 0) return path;
  std::string result(length, '\0');
  const DWORD written = GetLongPathNameA(path.c_str(), result.data(), length);
  // The second call counts no null, so a whole result is shorter than length; otherwise the path
  // is returned as given.
  if (written == 0 || written >= length) return path;
  result.resize(written);
  return result;
}

void RemoveStartMenuShortcuts(const std::string& name) {
  const std::string programs = StartMenuProgramsFolder();
  if (programs.empty()) return;
  const std::string folder = programs + "\\" + StartMenuFolderName(name);
  for (const StartMenuShortcut& shortcut : StartMenuShortcuts(name)) {
    // A shortcut that is already gone only makes DeleteFileA fail, and the other removals go on.
    DeleteFileA((folder + "\\" + shortcut.fileName).c_str());
  }
  // Only an empty folder goes: whatever the user put there stays.
  RemoveDirectoryA(folder.c_str());
}

}  // namespace pavonix
