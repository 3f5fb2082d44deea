// Uninstall mode on Windows: the registry under HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER, the file system, the Start menu, the standard message
// dialogs and the self-delete batch.
#pragma once

namespace pavonix {

// Runs the mode for the running engine file and returns the exit code;
// elevatedRestart: this instance was started with administrator rights by
// another one; silent: the quiet uninstall.  Errors that it does not handle (a
// DisplayName of another type, a batch that cannot be written, a failed start
// of the elevated instance) are raised to the program body, which reports them
// (the quiet uninstall does not) and ends with exit code 1.
int RunUninstall(bool elevatedRestart, bool silent);

}  // namespace pavonix
