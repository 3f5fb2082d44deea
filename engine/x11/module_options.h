// The command line and environment of the X11 module, by XScreenSaver's
// conventions for its modules.
//
//   -root             draw on the root window
//   -window           a window of our own, full screen (also with no option)
//   -window-id ID     draw on an existing window (decimal, or hexadecimal 0x...)
//   -fps              show the frame rate
//   --package FILE    the package to show
//   --sound           under XScreenSaver, play the package's music
//   --no-sound        never play music
//   -display NAME     the X display
//   --help, --version
//
// Every option takes one dash or two, as XScreenSaver's modules do.
// XSCREENSAVER_WINDOW, which XScreenSaver sets for the modules it starts, names the
// window to draw on and wins over -root, -window and -window-id.
//
// Under XScreenSaver (-root, -window-id or the variable) the host owns the input
// and ends the module with SIGTERM, and the music is off unless --sound asks for
// it: a screensaver that starts to play music unasked surprises people.  The
// stand-alone window ends on the Windows show's input rules and plays the music
// the package's settings ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavonix::x11 {

// Bad usage: a one-line reason; the module exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Target : uint8_t {
  OwnWindow,  // stand-alone: a full-screen window of our own
  Root,       // the screen's root window, under XScreenSaver
  WindowId,   // a window someone else made (XScreenSaver's, a preview pane)
};

struct ModuleOptions {
  bool help = false;
  bool version = false;
  Target target = Target::OwnWindow;
  // The window to draw on, for Target::WindowId.
  uint64_t windowId = 0;
  // The window came from XSCREENSAVER_WINDOW.
  bool windowFromEnvironment = false;
  bool showFps = false;
  // Empty: the default places (DefaultPackagePaths).
  std::string package;
  bool soundAsked = false;    // --sound
  bool soundRefused = false;  // --no-sound
  std::string display;        // empty: $DISPLAY

  // XScreenSaver owns the screen and the input: the module takes no input and
  // ends on SIGTERM.
  bool UnderScreenSaver() const { return target != Target::OwnWindow; }
  // Whether the package's music may play at all (its own settings still decide).
  bool MusicAllowed() const { return !soundRefused && (soundAsked || !UnderScreenSaver()); }
};

// Reads the arguments after the program name; getenv reads the environment (a
// null result: the variable is not set).  Throws UsageError.
ModuleOptions ParseModuleOptions(const std::vector<std::string>& args,
                                 const std::function<const char*(const char*)>& getenv);

// A window id as XScreenSaver writes it: decimal, or hexadecimal after 0x or 0X,
// with nothing else around it; nonzero and at most 32 bits (X ids are 29).
std::optional<uint64_t> ParseWindowId(const std::string& text);

// Where the module looks for a package when none is named, in order: the user's
// own ($XDG_DATA_HOME, else ~/.local/share, + /pavonix/default.mpf), then the
// system's sample.  A place that cannot be named (no HOME) is left out.
std::vector<std::string> DefaultPackagePaths(const std::function<const char*(const char*)>& getenv,
                                             const std::string& systemSample);

// The sample package of an installed program: relative (the path from the
// program's folder, fixed when it was built) taken from the folder of executable
// (the program's own path, links resolved), so that the same program finds it
// under /usr, /usr/local or wherever its package put it.  Empty when executable
// is not an absolute path.
std::string InstalledSamplePath(const std::string& executable, const std::string& relative);

extern const char kUsage[];

}  // namespace pavonix::x11
