// The command dispatch of mpftool.
#include <cstdio>
#include <optional>
#include <string>

#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

constexpr const char* kHelp =
    "Usage: mpftool COMMAND ...\n"
    "Makes, inspects, checks and edits screensaver packages.\n"
    "\n"
    "Commands:\n"
    "  pack OUT.mpf [options] FILE...   make a package from pictures and sounds\n"
    "  info PKG [--json]                show the settings and the directory\n"
    "  extract PKG DIR                  write the slides and sound tracks out\n"
    "  set PKG [options]                change interval, order, sound, monitors or\n"
    "                                   continue or motion in place\n"
    "  check PKG                        check every entry and decode every slide\n"
    "  bundle NAME PKG OUTDIR [options] make the installer folder of a screensaver\n"
    "\n"
    "'mpftool COMMAND --help' tells more; 'mpftool --version' names the version.\n"
    "Exit codes: 0 success, 1 a bad file, 2 bad usage.\n";

}  // namespace

// Help is recognised here only as the first argument. After a command name, that command's own
// HelpRequested handles it, so "mpftool pack --help" shows the help of pack.
int MpfTool(Args& args) {
  if (args.empty()) throw cli::UsageError("no command given");
  // Copied because args is then split into the command and the rest.
  const std::string command = args[0];
  if (command == "--help" || command == "-h") {
    std::fputs(kHelp, stdout);
    return cli::kExitOk;
  }
  // Each command gets only the arguments after its name, as a new vector.
  const Args rest(args.begin() + 1, args.end());
  if (command == "pack") return Pack(rest);
  if (command == "info") return Info(rest);
  if (command == "extract") return Extract(rest);
  if (command == "set") return Set(rest);
  if (command == "check") return Check(rest);
  if (command == "bundle") return Bundle(rest);
  throw cli::UsageError("unknown command '" + command + "'");
}

// Only 1 takes the singular: 0 gives "0 slides" and 1 gives "1 slide".
std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The name lookup is MonitorsFromName's; this only turns its empty result into bad usage.
MonitorsMode ParseMonitors(const std::string& value) {
  const std::optional<MonitorsMode> mode = MonitorsFromName(value);
  if (!mode) throw cli::UsageError("--monitors takes each, same or primary");
  return *mode;
}

MotionMode ParseMotion(const std::string& value) {
  const std::optional<MotionMode> mode = MotionFromName(value);
  if (!mode) throw cli::UsageError("--motion takes off or gentle");
  return *mode;
}

// Only the exact lowercase words count: "On" or "yes" is bad usage that names the option.
bool ParseOnOff(const std::string& option, const std::string& value) {
  if (value != "on" && value != "off") throw cli::UsageError(option + " takes on or off");
  return value == "on";
}

// Any argument equal to --help or -h counts, wherever it stands, even in the place of an option's
// value. The text goes to stdout and the caller returns 0 before parsing.
bool HelpRequested(const Args& args, const char* text) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(text, stdout);
      return true;
    }
  }
  return false;
}

}  // namespace pavonix::mpftool

