// corvessa.exe's program body: the command line decides between the window,
// the unattended install and the part for everyone with administrator rights
// (installer_options.h).
#pragma once

#include "installer/installer_system_win32.h"

namespace pavonix {

// Runs the program with the system given and returns its exit code.  The
// window's run ends with 0, as it always has; the runs without a window end
// with a code of shared/exit_codes.h and never show a message box, not even
// for an error they did not expect.
int RunCorvessa(Win32InstallerSystem& system);

}  // namespace pavonix
