// The one rule for what may name a screensaver, shared by the installer and
// mpftool bundle, so that a folder bundle makes always installs and the
// installer refuses exactly what bundle refuses.
//
// The name becomes the file names <name>.scr and <name>.mpf in the system
// folder and the key of the uninstall entry.  The engine finds its package and
// its entry by the part of its file name before the first dot, so a name with a
// dot installs a screensaver that finds neither.
#pragma once

#include <cstddef>
#include <string_view>

#include "paths/path_rules.h"

namespace pavonix {

// Room for the system folder and ".scr" within the 260 characters of a path.
inline constexpr size_t kMaxScreensaverNameLength = 200;

enum class NameFault {
  None,
  Empty,
  TooLong,             // more than kMaxScreensaverNameLength bytes
  ControlCharacter,    // codes 0 to 31 and 127
  ForbiddenCharacter,  // one of < > : " / \ | ? *, or half a double-byte character at the end
  Dot,
  DeviceName,  // CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, in any case
};

struct NameCheck {
  NameFault fault = NameFault::None;
  // The forbidden character, for ForbiddenCharacter.
  char character = 0;
};

// Checks the name exactly as given: the callers trim it first, each as its
// users expect.  The faults are looked for in this order: empty, too long, the
// first character that no file name can hold (in the code page's characters:
// the second byte of a double-byte character is never taken for one of its
// own), a dot, a device's name.
NameCheck CheckNameRule(std::string_view name, const LeadBytes& lead);

}  // namespace pavonix
