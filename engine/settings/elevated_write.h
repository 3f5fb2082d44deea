// The settings write that an instance with administrator rights does for the
// settings dialog.
//
// A package in the system folder may be written only with administrator rights,
// which the dialog does not have under User Account Control.  The dialog then
// starts the engine again with them (verb "runas") and these arguments:
//
//   /pavonix:write-settings <package path> <Interval> <RandomOrder> <SoundOff> [<Monitors> <Continue> [<Motion>]]
//
// Monitors (0 primary, 1 each, 2 same), Continue (0 off, 1 on) and Motion (0
// off, 1 gentle) come when the header the dialog writes carries the engine's
// options (package_options.h): the instance then stores them as the dialog
// would.  The form without Motion (an older engine's dialog) keeps the
// package's Motion as it is.  Without options the package's reserved bytes
// stay as they are.
//
// The new instance opens no window: it reads its own package as every window
// does, puts the three values into the header and writes the header back as one
// 155-byte block, exactly as the dialog's own write would, and tells the
// outcome through its exit code.
//
// Why no ordinary command line can set it off: the switch is matched whole and
// exactly (no host passes anything like it; near misses keep their usual mode),
// the argument count and the numbers are checked strictly, and the path must
// name the package that belongs to the running engine file.  The instance takes
// no path from its command line: it writes only its own package, and only the
// settings the dialog may change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/mpf_format.h"
#include "engine/package/package_options.h"
#include "engine/package/saver_comm.h"
#include "paths/path_rules.h"

namespace pavonix {

// The exit codes of the write.
enum WriteSettingsExit : int {
  kSettingsWritten = 0,    // written, or no package there (nothing to write)
  kSettingsNotOpened = 1,  // the package could not be opened or read
  kSettingsWriteFailed = 2,  // the 155 bytes did not all go in
  kSettingsRefused = 3,    // the arguments are not a handover of this engine's dialog
};

struct SettingsHandover {
  std::string packagePath;
  uint16_t interval = 0;
  uint16_t randomOrder = 0;
  uint8_t soundOff = 0;
  std::optional<PackageOptions> options;
  // Carried only by the form with Motion; otherwise the package's stays.
  std::optional<MotionMode> motion;
};

// The arguments after the program name for the header's settings: the three,
// and the options when the header carries a valid mark.
std::vector<std::string> SettingsHandoverArguments(const std::string& packagePath, const PackageHeader& header);

// The handover in arguments (element 0 is the program name), or nothing when
// they are not exactly one: the switch, a path and three plain decimal numbers
// that fit their fields, then none, two or three more for the options, each
// within its known values.
std::optional<SettingsHandover> ReadSettingsHandover(const std::vector<std::string>& arguments);

// Two paths that name the same file: equal but for the case of ASCII letters,
// compared character by character in the code page of lead.
bool SamePath(const std::string& a, const std::string& b, const LeadBytes& lead);

// The whole write for the engine at enginePath; returns a WriteSettingsExit.
// Raises nothing.
int RunWriteSettings(const std::vector<std::string>& arguments, SaverComm& comm, const std::string& enginePath,
                     const LeadBytes& lead);

}  // namespace pavonix
