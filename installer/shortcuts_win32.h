// Shell shortcuts (.lnk files), through the shell's IShellLink.
#pragma once

#include <string>

namespace pavonix {

// Writes the shortcut at linkPath (replacing one there) to target with the
// arguments and the description (its tooltip); it starts in the target's
// folder.  Paths in the ANSI code page.  False when the shell refuses.
bool CreateShortcutFile(const std::string& linkPath, const std::string& target, const std::string& arguments,
                        const std::string& description);

}  // namespace pavonix
