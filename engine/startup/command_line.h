// Turning the engine's command line into a run mode, once, at process start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pavonix {

enum class RunMode : int32_t {
  SettingsNoArgument = 1,  // no argument at all
  Settings = 2,            // /c, /c:1234
  Show = 3,                // /s and every other switch
  Preview = 4,             // /p <parent window>
  ChangePassword = 5,      // /a <parent window>
  Uninstall = 6,           // /u
  // Not a screensaver switch: the settings dialog starts the engine so, with
  // administrator rights, to write a package it may not write itself.
  WriteSettings = 7,       // /pavonix:write-settings <package> <interval> <order> <sound off>
};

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

// Reads a signed 32-bit whole number the way the platform's string-to-integer
// conversion does: leading spaces and a sign allowed, "$", "x", "X", "0x" or "0X"
// in front selects hexadecimal (up to eight digits, taken as a 32-bit pattern).
// Returns false, and leaves value alone, on any failure.
bool TryReadInt32(std::string_view text, int32_t& value);

// The same, with 0 for any failure.
int32_t ReadWindowHandle(std::string_view text);

struct StartupState {
  RunMode mode = RunMode::SettingsNoArgument;
  int32_t parentWindow = 0;  // 0 when the mode takes none or the number is bad
  // Uninstall mode only: this instance was started by another one to run with
  // administrator rights (kElevatedRestartSwitch after the first argument).
  bool elevatedRestart = false;
};

// Decides the run mode from the split arguments (element 0 is the program name).
StartupState ParseRunMode(const std::vector<std::string>& arguments);

}  // namespace pavonix
