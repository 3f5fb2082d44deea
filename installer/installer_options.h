// corvessa's command line.
//
//   corvessa.exe                      the window; the kind of install is chosen there
//   corvessa.exe /ALLUSERS            the window, "For everyone on this PC" chosen
//   corvessa.exe /CURRENTUSER         the window, "Only for me" chosen
//   corvessa.exe /S [/ALLUSERS|/CURRENTUSER]
//                                     installs without any window and ends with an
//                                     exit code (shared/exit_codes.h)
//   corvessa.exe /ELEVATED-PART FILE  the part of an install for everyone that needs
//                                     administrator rights, started by the
//                                     installer itself with "runas" (elevated_part.h)
//
// Switches are read without regard to case, with "/" or "-".  The window ignores
// what it does not know, as it always has; /S refuses it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/install_layout.h"

namespace pavonix {

inline constexpr char kElevatedPartSwitch[] = "/ELEVATED-PART";

struct InstallerOptions {
  bool silent = false;
  std::optional<InstallKind> kind;
  bool elevatedPart = false;
  std::string resultFile;  // for the elevated part
  // An unknown switch, a second kind, or /ELEVATED-PART without its file.
  bool badCommandLine = false;
};

// Reads the arguments as SplitCommandLine gives them (element 0 is the program).
InstallerOptions ParseInstallerArguments(const std::vector<std::string>& arguments);

}  // namespace pavonix
