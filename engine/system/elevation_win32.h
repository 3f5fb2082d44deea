// The system's side of elevation.h: the process's token, access checks that
// tell "denied" apart from every other failure, and the "runas" start.
#pragma once

#include <windows.h>

#include <string>

#include "engine/system/elevation.h"

namespace pavonix {

// TokenElevation of the process's token; Unsupported where the system does not
// know it.
Elevation ProcessElevation();

// True only when the system refuses the access itself (ERROR_ACCESS_DENIED):
// a missing file, a sharing conflict or another error is no matter of rights.
// A file marked read-only is refused to everyone, administrators included, so
// it counts as no matter of rights either.
bool FileWriteDenied(const std::string& path);
bool FileDeleteDenied(const std::string& path);
// Creating files in the folder.
bool FolderWriteDenied(const std::string& folder);
// Opening the key under HKEY_LOCAL_MACHINE ("\Software\...") with full access.
bool MachineKeyWriteDenied(const std::string& key);

// Starts the running program file again with the verb "runas" and parameters,
// owned by owner (may be null) for the prompt, waits for it to end and tells
// how it went.
ElevatedRun RunSelfElevated(HWND owner, const std::string& parameters);

// The same start without the wait: Finished with process set to the started
// instance (the caller waits for it and hands it to ExitOfElevated), or
// Declined or Failed with process null.
ElevatedRun StartSelfElevated(HWND owner, const std::string& parameters, HANDLE& process);
// The exit code of an instance that has ended; closes its handle.
ElevatedRun ExitOfElevated(HANDLE process);

// Whether the user of this process can have administrator rights without
// another account's password: the process has them, its token is the limited
// half of an administrator's (User Account Control), or the system knows no
// elevation and the user is an administrator.
bool UserCanElevate();

}  // namespace pavonix
