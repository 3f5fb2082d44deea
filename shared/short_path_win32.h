// The short (8.3) form of an existing file's path, as the file system made it,
// for the installer and the self-delete batch.
#pragma once

#include <string>

namespace pavonix {

// GetShortPathNameA of path, of any length; "" when the system gives none (no
// such file, or a call that fails).  Where the file system makes no short names
// the path comes back as it is.
std::string SystemShortPath(const std::string& path);

}  // namespace pavonix
