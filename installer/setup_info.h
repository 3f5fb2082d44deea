// The install information file and the names the installer derives from it.
//
// setup.inf comes with the installer from the authoring product: its first line
// is the screensaver's name followed by four characters that the installer never
// looks at (normally ".scr").  Everything here works on bytes in the system's
// ANSI code page, as the file holds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/package/file_access.h"
#include "paths/path_rules.h"

namespace pavonix {

// The first line of text: everything before the first CR or LF (a CR LF pair, a
// lone CR and a lone LF all end a line), or the whole text without one.
std::string_view FirstLine(std::string_view text);

// Reads setup.inf's first line from an open file, a chunk at a time, and stops at
// the first line end: the rest of the file is never read, however long it is.
// A failing read ends the line where it failed.
std::string ReadFirstLine(FileHandle& file);

// The screensaver name of a first line: the line without its last four
// characters, blanks included; a line of four characters or fewer gives "".
std::string ScreensaverNameFromLine(std::string_view line);

// Blanks and control characters, codes 0 to 32, are what the trims remove.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
// The name without such characters at both ends, and at its end only.
std::string TrimName(std::string_view name);
std::string TrimRightName(std::string_view name);

// The stem of the screensaver's short (8.3) file name: the name's characters
// above code 32 in order; once a name longer than eight characters has given six
// of them, those six and "~1".  Ocean Waves -> OceanW~1, Sunset 2 -> Sunset2.
std::string MakeShortName(std::string_view name);

// The short screensaver file name, for example OceanW~1.scr.
std::string ShortScreensaverFileName(std::string_view name);

// Why a name cannot be installed.  The trimmed name becomes two file names in
// the system folder and the untrimmed one a registry key below Uninstall, so it
// must pass the rule that mpftool bundle applies too (shared/screensaver_name.h):
// a plain, non-empty file name without a folder part, a stream, a wildcard or a
// dot, and no device.
enum class NameProblem {
  None,
  Empty,         // nothing but blanks and control characters
  NotAFileName,  // a character that file names cannot hold, a device, too long
  HoldsADot,     // the engine would look for its package and entry under the part before the dot
};
NameProblem CheckScreensaverName(std::string_view name, const LeadBytes& lead);

// The install text as an edit control shows it: every line end (CR LF, lone CR,
// lone LF) becomes CR LF; nothing else changes.
std::string WithEditLineEnds(std::string_view text);

}  // namespace pavonix
