// The part of an install for everyone that needs administrator rights, run in
// a second instance of the installer that the first starts with the "runas"
// prompt:
//
//   corvessa.exe /ELEVATED-PART "<result file>"
//
// It reads setup.inf from its own folder as the first instance did, copies the
// engine and the package into the system folder (leaving them in the installer
// folder) and writes the uninstall entry under HKEY_LOCAL_MACHINE; nothing
// else, and no window.  It ends with an exit code of shared/exit_codes.h; on a
// failure it also writes its message into the result file, a new file in the
// starting user's temporary folder, for the first instance to show.  The
// current screensaver is the first instance's to set: it belongs to the user
// who started the install, who may not be the one whose rights this instance
// has.
#pragma once

#include <string>

#include "installer/installer_system.h"

namespace pavonix {

// The parameters that start the second instance.
std::string ElevatedPartParameters(const std::string& resultFile);

// Whether a file may take the result: a name the first instance gives it
// ("corvessa-....txt"), and no file there yet, so that the second instance,
// with its rights, never overwrites a file it was pointed at.
bool UsableResultFile(InstallerSystem& system, const std::string& resultFile);

// The second instance's work; returns its exit code.
int RunElevatedPart(InstallerSystem& system, const std::string& resultFile);

}  // namespace pavonix
