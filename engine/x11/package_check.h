// The module's look at a package before it shows it.
//
// The show on Windows starts whatever lies beside it and skips what it cannot
// read.  A user who names a package on the command line wants to hear at once
// that it cannot play: a file too short for a header, a package without slides,
// or a directory whose entries point outside the file (a cut download, a file
// that is no package at all).  Slides that merely fail to decode are skipped by
// the slide thread, as on Windows.
#pragma once

#include <string>

#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"

namespace pavonix::x11 {

// Why the package at path cannot be shown, or an empty text when it can.  Reads
// only the header and the directory.
std::string PackageProblem(FileAccess& files, const std::string& path);

}  // namespace pavonix::x11
