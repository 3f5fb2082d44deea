/*
 * Parses the module's command line into ModuleOptions, then lets XSCREENSAVER_WINDOW override the
 * target; bad input throws UsageError. ParseWindowId serves both -window-id and the environment
 * variable. DefaultPackagePaths and InstalledSamplePath build the package candidates in order of
 * preference. The environment is read only through the getenv function passed in.
 */
#include "engine/x11/module_options.h"

#include <filesystem>
#include <string_view>

namespace pavonix::x11 {

const char kUsage[] =
    "Usage: pavonix [-root | -window | -window-id ID] [-fps] [--package FILE]\n"
    "               [--sound | --no-sound] [-display NAME]\n"
    "\n"
    "Plays a Pavonix slideshow package (.mpf) on X11: as an XScreenSaver module,\n"
    "or as a full-screen viewer of its own.\n"
    "\n"
    "  -root           draw on the root window (XScreenSaver's way to start it)\n"
    "  -window         full-screen windows over every monitor (the default):\n"
    "                  a key, a click or quick mouse movement ends the show\n"
    "  -window-id ID   draw on the window ID (decimal or 0x... hexadecimal)\n"
    "  -fps            show the frame rate\n"
    "  --package FILE  the package; by default ~/.local/share/pavonix/default.mpf,\n"
    "                  else the sample package that comes with the program\n"
    "  --sound         under XScreenSaver, play the package's music (off unless asked)\n"
    "  --no-sound      never play music\n"
    "  -display NAME   the X display to use, instead of $DISPLAY\n"
    "  --help          this text\n"
    "  --version       the program's version\n"
    "\n"
    "XSCREENSAVER_WINDOW, set by XScreenSaver, names the window to draw on and\n"
    "wins over -root, -window and -window-id.  Every option takes one dash or two.\n"
    "\n"
    "Exit codes: 0 ended as asked, 1 a bad package or no display, 2 bad usage.\n";

namespace {

// "--root" and "-root" are the same option; the name without its dashes.
std::string_view OptionName(std::string_view arg) {
  // Two dashes are tried first. A lone "-" gives an empty name and is reported as an unexpected
  // argument, like a word without dashes.
  if (arg.starts_with("--")) return arg.substr(2);
  if (arg.starts_with("-")) return arg.substr(1);
  return {};
}

}  // namespace

std::optional<uint64_t> ParseWindowId(const std::string& text) {
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  // At most 10 digits, enough for 4294967295 in decimal. Even 10 hex digits fit in uint64_t, so
  // the loop cannot overflow before the range check.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  // Zero and anything above 32 bits are refused: "4294967296" passes the length check but exceeds
  // 0xFFFFFFFF. "0x" alone was already refused as empty.
  if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
  return value;
}

ModuleOptions ParseModuleOptions(const std::vector<std::string>& args,
                                 const std::function<const char*(const char*)>& getenv) {
  ModuleOptions o;
  bool targetGiven = false;
  const auto setTarget = [&](Target t, const std::string& arg) {
    // A second target option, even the same one repeated, is a usage error.
    if (targetGiven) throw UsageError("'" + arg + "': only one of -root, -window and -window-id");
    targetGiven = true;
    o.target = t;
  };
  const auto value = [&](size_t& i, const std::string& arg) -> const std::string& {
    // A value option given last has nothing to take.
    if (i + 1 >= args.size()) throw UsageError("'" + arg + "' needs a value");
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::string_view name = OptionName(arg);
    // Dashes do not matter, so "--h" is accepted as well as "-h".
    if (name == "help" || name == "h") {
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    } else if (name == "root") {
      setTarget(Target::Root, arg);
    } else if (name == "window") {
      setTarget(Target::OwnWindow, arg);
    } else if (name == "window-id") {
      setTarget(Target::WindowId, arg);
      const std::string& id = value(i, arg);
      const auto parsed = ParseWindowId(id);
      if (!parsed) throw UsageError("-window-id: '" + id + "' is not a window id");
      o.windowId = *parsed;
    } else if (name == "fps") {
      o.showFps = true;
    } else if (name == "package") {
      o.package = value(i, arg);
      // An empty package name is refused; an empty display name is let through.
      if (o.package.empty()) throw UsageError("--package needs a file name");
    } else if (name == "sound") {
      o.soundAsked = true;
    } else if (name == "no-sound") {
      o.soundRefused = true;
    } else if (name == "display") {
      o.display = value(i, arg);
    } else if (!name.empty()) {
      throw UsageError("unknown option '" + arg + "'");
    } else {
      throw UsageError("unexpected argument '" + arg + "'");
    }
  }
  // Help and version skip the environment, so a malformed XSCREENSAVER_WINDOW cannot stop --help.
  if (o.help || o.version) return o;

  // XScreenSaver names its window in the environment; a module it starts follows
  // that whatever its command line says.
  const char* hostWindow = getenv("XSCREENSAVER_WINDOW");
  if (hostWindow != nullptr && *hostWindow != '\0') {
    std::string text(hostWindow);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    const auto parsed = ParseWindowId(text);
    if (!parsed) throw UsageError("XSCREENSAVER_WINDOW: '" + std::string(hostWindow) + "' is not a window id");
    o.target = Target::WindowId;
    o.windowId = *parsed;
    // Marks that the target came from the environment rather than the command line.
    o.windowFromEnvironment = true;
  }
  return o;
}

std::vector<std::string> DefaultPackagePaths(const std::function<const char*(const char*)>& getenv,
                                             const std::string& systemSample) {
  std::vector<std::string> paths;
  // By the XDG base directory rules, an XDG_DATA_HOME that is not absolute is
  // to be ignored.
  const char* dataHome = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  // Only an absolute XDG_DATA_HOME counts; otherwise an absolute HOME gives the .local/share path.
  // With neither, the list holds only the sample.
  if (dataHome != nullptr && dataHome[0] == '/') {
    paths.push_back(std::string(dataHome) + "/pavonix/default.mpf");
  } else if (home != nullptr && home[0] == '/') {
    std::string base(home);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    paths.push_back(base + "/.local/share/pavonix/default.mpf");
  }
  paths.push_back(systemSample);
  return paths;
}

std::string InstalledSamplePath(const std::string& executable, const std::string& relative) {
  const std::filesystem::path program(executable);
  // A relative or bare program name has no directory to resolve from, so the path is empty.
  if (!program.is_absolute() || !program.has_parent_path()) return {};
  // lexically_normal folds ".." without touching the file system: "/opt/p/bin/pavonix" with
  // "../share/x.mpf" gives "/opt/p/share/x.mpf".
  return (program.parent_path() / relative).lexically_normal().string();
}

}  // namespace pavonix::x11
