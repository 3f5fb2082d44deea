// The folders of the user who runs the program, as the shell names them, and the
// paths of the Start-menu shortcuts of a per-user install.
#pragma once

#include <string>

namespace pavonix {

// The user's local application data folder (%LOCALAPPDATA%) and the Programs
// folder of the user's Start menu; empty when the system cannot say.  No
// trailing backslash.
std::string LocalAppDataFolder();
std::string StartMenuProgramsFolder();

// The path with every part in its long form, as GetModuleFileName may give a
// short one; the path itself where the system cannot say.
std::string LongPath(const std::string& path);

// Removes the Start-menu folder of a per-user install of the screensaver name:
// its three shortcuts, then the folder when nothing else is left in it.
void RemoveStartMenuShortcuts(const std::string& name);

}  // namespace pavonix
