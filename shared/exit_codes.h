// The exit codes of an unattended install (corvessa.exe /S) and of a quiet
// uninstall (<name>.scr /U /S), the same in both programs.  Deployment scripts
// and package managers read them, so each number keeps its meaning for good:
// a new failure gets a new number, and none is ever reused.
#pragma once

namespace pavonix {

enum ExitCode : int {
  kExitOk = 0,
  // Anything not listed below: an error the program did not expect.
  kExitUnexpected = 1,
  // An unknown switch, or /ALLUSERS and /CURRENTUSER together.
  kExitBadCommandLine = 2,
  // The installer folder has no setup.inf.
  kExitNoSetupInf = 3,
  // setup.inf names no screensaver, or a name no screensaver file can have
  // (a dot, a character file names cannot hold, a device).
  kExitBadName = 4,
  // pavonix.exe or pavonix.mpf is missing beside the installer; for a quiet
  // uninstall, the package is missing beside the screensaver.
  kExitMissingFiles = 5,
  // Installing or removing for everyone needs administrator rights, and they
  // were declined or cannot be had.
  kExitNoRights = 6,
  // A file could not be copied (in use, no room, access denied).
  kExitCopyFailed = 7,
  // The uninstall entry or the Start-menu shortcuts could not be written.
  kExitEntryFailed = 8,
};

}  // namespace pavonix
