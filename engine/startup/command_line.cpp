/*
 * Maps the split arguments to a StartupState. With no argument it chooses the settings mode, and
 * the two engine switches are matched whole before anything else. Otherwise the second character
 * of the first argument picks the mode: A and P also need a following window handle, and U scans
 * the later arguments for its two flags.
 */
#include "engine/startup/command_line.h"

#include <cstdint>

#include "shared/install_layout.h"

namespace pavonix {
namespace {

// ASCII only, so every other byte passes through unchanged whatever the locale.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int32_t ReadWindowHandle(std::string_view text) {
  int32_t value = 0;
  // TryReadInt32 leaves value untouched on failure, so its initial 0 is the result: "abc" gives 0
  // and "$10" gives 16.
  return TryReadInt32(text, value) ? value : 0;
}

StartupState ParseRunMode(const std::vector<std::string>& arguments) {
  StartupState state;
  if (arguments.size() < 2) {
    state.mode = RunMode::SettingsNoArgument;
    return state;
  }
  // Upper-case the first argument, drop its first character whatever it is, and
  // look at the letter after it.
  const std::string& first = arguments[1];
  // This must come before the letter test, because both engine switches have 'p' as their second
  // character and would otherwise be read as a preview.
  if (first == kWriteSettingsSwitch) {
    state.mode = RunMode::WriteSettings;
    return state;
  }
  if (first == kMakeCurrentSwitch) {
    state.mode = RunMode::MakeCurrent;
    return state;
  }
  // For example, "/c:1234" gives 'C' (Settings) and "-p" gives 'P'; a one-character argument gives
  // '\0' and so Show.
  const char letter = first.size() >= 2 ? UpperAscii(first[1]) : '\0';
  const bool hasSecond = arguments.size() >= 3;
  if (letter == 'U') {
    state.mode = RunMode::Uninstall;
    for (size_t i = 2; i < arguments.size(); ++i) {
      const std::string& a = arguments[i];
      // Uses |=, so the flag is set if any later argument matches, in any order; "/s" and "-S"
      // both set silent.
      state.elevatedRestart |= a == kElevatedRestartSwitch;
      state.silent |= a.size() == 2 && (a[0] == '/' || a[0] == '-') && UpperAscii(a[1]) == 'S';
    }
  } else if (letter == 'C') {
    state.mode = RunMode::Settings;
  } else if (letter == 'A' && hasSecond) {
    state.mode = RunMode::ChangePassword;
    state.parentWindow = ReadWindowHandle(arguments[2]);
  } else if (letter == 'P' && hasSecond) {
    state.mode = RunMode::Preview;
    state.parentWindow = ReadWindowHandle(arguments[2]);
  } else {
    state.mode = RunMode::Show;
  }
  return state;
}

}  // namespace pavonix
