// The unattended install, corvessa.exe /S [/ALLUSERS|/CURRENTUSER]: the install
// of the Install button without any window, message box or control panel, and
// an exit code of shared/exit_codes.h for the deployment script or package
// manager that started it.
//
// It differs from the window's install in what it leaves behind: the installer
// folder stays as it was (the files are copied, not moved, and the installer
// does not delete itself), so that one folder on a share or a stick installs on
// every PC.  Bad input changes nothing: a missing or broken setup.inf, a bad
// name or a missing file is found before anything is copied or deleted.
//
// The kind is the one the command line chose, otherwise the window's default:
// for everyone where the user can have administrator rights.  A process without
// them asks for them with the system's prompt (no window of ours); declined,
// the install ends with kExitNoRights and nothing changed.
#pragma once

#include "installer/installer_options.h"
#include "installer/installer_system.h"

namespace pavonix {

int RunSilentInstall(InstallerSystem& system, const InstallerOptions& options);

}  // namespace pavonix
