/*
 * Turns the installer's argument list into InstallerOptions by matching each argument after the
 * program against its switch name, read without regard to case. An unknown switch, a conflicting
 * second kind or a missing result file marks the line bad, and the parse still goes on to the end.
 */
#include "installer/installer_options.h"

namespace pavonix {
namespace {

// The switch without its "/" or "-", in capitals; empty for anything else.
std::string SwitchName(const std::string& argument) {
  // A lone "/" or "-", or an argument with neither prefix, gives an empty name, which no branch
  // matches, so it counts as unknown.
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return {};
  std::string name;
  for (size_t i = 1; i < argument.size(); ++i) {
    const char c = argument[i];
    // Only ASCII letters are raised; other bytes pass unchanged, so "-allUsers" becomes
    // "ALLUSERS".
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

}  // namespace

InstallerOptions ParseInstallerArguments(const std::vector<std::string>& arguments) {
  InstallerOptions options;
  // The constant goes through the same conversion, so it compares like a typed switch.
  const std::string elevatedPart = SwitchName(kElevatedPartSwitch);
  const auto chooseKind = [&options](InstallKind kind) {
    // Repeating the same kind is accepted; /ALLUSERS then /CURRENTUSER marks the line bad but
    // leaves the last kind chosen.
    if (options.kind && *options.kind != kind) options.badCommandLine = true;
    options.kind = kind;
  };
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string name = SwitchName(arguments[i]);
    if (name == "S") {
      options.silent = true;
    } else if (name == "ALLUSERS") {
      chooseKind(InstallKind::ForEveryone);
    } else if (name == "CURRENTUSER") {
      chooseKind(InstallKind::OnlyForMe);
    } else if (name == elevatedPart && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.elevatedPart = true;
      options.resultFile = arguments[++i];
    } else {
      options.badCommandLine = true;
    }
  }
  return options;
}

}  // namespace pavonix
