// Where the running program lies, and the programs shipped beside it.
//
// The Maker and mpftool bundle both put pavonix.exe and corvessa.exe into an
// installer folder (and the Maker runs pavonix.exe for its full-screen
// preview).  They find them beside themselves, as the release folder holds
// them, or where the build tree puts them.
#pragma once

#include <string>

namespace pavonix {

// The folder of the running program, without a separator at its end; empty
// when the system does not tell.  In UTF-8, as the Maker and the tools keep
// every name (paths/utf8_names.h): a folder such as "C:\Users\Σοφία" is found.
std::string RunningProgramFolder();

// True when path (UTF-8) names a file (not a folder) that exists.
bool IsExistingFile(const std::string& path);

// file (such as "pavonix.exe"): beside the running program, or else at inTree,
// a path relative to the running program's folder (may be null).  Empty when
// it is in neither place.
std::string FindCompanion(const char* file, const char* inTree);

}  // namespace pavonix
