// The platform's conventions for a command line, and the engine's own
// switches that only the engine itself passes to a new instance of itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pavonix {

// The first argument of the elevated settings write, matched whole and exactly.
// No host passes it: hosts pass /s, /c, /p, /a and /u.  Any other text keeps its
// usual mode; one that merely begins like it is a preview without a window,
// which starts nothing.
inline constexpr char kWriteSettingsSwitch[] = "/pavonix:write-settings";

// Appended by an engine that starts itself again with administrator rights to
// remove the screensaver: the new instance knows it must not try once more.
inline constexpr char kElevatedRestartSwitch[] = "/pavonix:elevated";

// The text after the program name: the arguments exactly as they were given,
// without the blanks in front of them.  Empty when there is none.
std::string ArgumentText(std::string_view commandLine);

// The parameters for this program started again with administrator rights to
// finish what commandLine asked: its arguments as SplitCommandLine reads them,
// then kElevatedRestartSwitch, quoted so that the new instance reads each whole.
std::string ElevatedRestartParameters(std::string_view commandLine);

// One argument as SplitCommandLine reads it back: between double quotes when it
// is empty or holds a blank.  The argument must hold no double quote.
std::string QuoteArgument(const std::string& argument);
// The arguments quoted and joined by one blank each.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Splits a command line as the platform's runtime does for its parameter list:
// runs of blanks (every character up to and including the space) separate
// arguments, double quotes group blanks into one argument and are removed, and an
// empty pair of quotes is not an argument.  Element 0 is the program name.  The
// list ends at the first argument that comes out empty, as the platform's count
// of parameters does.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace pavonix
