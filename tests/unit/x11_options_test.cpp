// The X11 module's command line and environment, and where it looks for a package.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/x11/module_options.h"

namespace pavonix::x11 {
namespace {

using Env = std::map<std::string, std::string>;

// Hands ParseModuleOptions an environment lookup backed by the map: a name that is absent gives
// nullptr, and a present one gives a pointer into env's own string, which stays valid only as long
// as env does.
ModuleOptions Parse(const std::vector<std::string>& args, const Env& env = {}) {
  return ParseModuleOptions(args, [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(ModuleOptions, TargetsSoundAndTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    Env env;
    Target target;
    uint64_t windowId;
    bool fromEnvironment;
    bool musicAllowed;
  };
  // Each row runs from plain options to XSCREENSAVER_WINDOW overriding them. For {"-window-id",
  // "0x5"} with the variable "0x6", the result is window 6 from the environment with the music
  // off: the variable wins even over an explicit id. The row "4194305\n" is accepted although
  // ParseWindowId refuses "12 ", so a trailing newline in the variable is tolerated, while an
  // empty value counts as no variable at all.
  const Case cases[] = {
      // Stand-alone: the package's own settings decide about the music.
      {{}, {}, Target::OwnWindow, 0, false, true},
      {{"-window"}, {}, Target::OwnWindow, 0, false, true},
      {{"--window", "--no-sound"}, {}, Target::OwnWindow, 0, false, false},
      // Under XScreenSaver the music stays off unless asked for.
      {{"-root"}, {}, Target::Root, 0, false, false},
      {{"-root", "--sound"}, {}, Target::Root, 0, false, true},
      {{"-root", "-sound", "-no-sound"}, {}, Target::Root, 0, false, false},
      {{"-window-id", "0x1e00007"}, {}, Target::WindowId, 0x1e00007, false, false},
      {{"--window-id", "31457287"}, {}, Target::WindowId, 31457287, false, false},
      // XSCREENSAVER_WINDOW wins over every target on the command line.
      {{"-root"}, {{"XSCREENSAVER_WINDOW", "0x400001"}}, Target::WindowId, 0x400001, true, false},
      {{"-window"}, {{"XSCREENSAVER_WINDOW", "4194305\n"}}, Target::WindowId, 4194305, true, false},
      {{"-window-id", "0x5"}, {{"XSCREENSAVER_WINDOW", "0x6"}}, Target::WindowId, 6, true, false},
      // An empty variable is no window.
      {{"-window"}, {{"XSCREENSAVER_WINDOW", ""}}, Target::OwnWindow, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ModuleOptions o = Parse(c.args, c.env);
    EXPECT_EQ(o.target, c.target);
    EXPECT_EQ(o.windowId, c.windowId);
    EXPECT_EQ(o.windowFromEnvironment, c.fromEnvironment);
    // Root and WindowId both count as running under the screensaver, whether the id came from the
    // command line or the environment; only OwnWindow does not.
    EXPECT_EQ(o.UnderScreenSaver(), c.target != Target::OwnWindow);
    EXPECT_EQ(o.MusicAllowed(), c.musicAllowed);
  }
}

// Both the single-dash and double-dash spellings are accepted, and a value containing a space
// stays one argument.
TEST(ModuleOptions, ValuesAndInformation) {
  const ModuleOptions o = Parse({"-fps", "--package", "/srv/a b.mpf", "-display", ":3"});
  EXPECT_TRUE(o.showFps);
  EXPECT_EQ(o.package, "/srv/a b.mpf");
  EXPECT_EQ(o.display, ":3");
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  // Help is given even with a broken environment.
  EXPECT_TRUE(Parse({"--help"}, {{"XSCREENSAVER_WINDOW", "junk"}}).help);
}

TEST(ModuleOptions, BadUsageIsRefused) {
  // These cover an unknown option, a bare positional argument, two targets at once, options
  // missing their value, a zero id, "0x" with no digits, mixed garbage digits and an empty package
  // path.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},        {"file.mpf"},          {"-root", "-window"}, {"-window-id"},
      {"-window-id", "0"}, {"-window-id", "0x"}, {"-window-id", "12ab"}, {"--package"},
      {"--package", ""},  {"-display"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_THROW(Parse(args), UsageError);
  }
  EXPECT_THROW(Parse({"-root"}, {{"XSCREENSAVER_WINDOW", "window"}}), UsageError);
}

// The accepted range is 1 to 0xFFFFFFFF, written in decimal or with a 0x or 0X prefix and hex
// digits of either case. 4294967296 is one past 32 bits and is refused, as is a 20-digit value
// that also overflows uint64_t. No surrounding space, sign or empty text is allowed.
TEST(ModuleOptions, WindowIds) {
  const std::vector<std::pair<std::string, std::optional<uint64_t>>> cases = {
      {"1", 1},
      {"0x1", 1},
      {"0XAbC", 0xABC},
      {"4294967295", 0xFFFFFFFFu},
      {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"4294967296", std::nullopt},
      {"0x100000000", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"-12", std::nullopt},
      {"0x-1", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseWindowId(text), expected);
  }
}

// An absolute XDG_DATA_HOME gives the first candidate, and otherwise HOME/.local/share is used,
// with a trailing slash on HOME not doubled. The sample is always the last candidate, and without
// an absolute HOME it is the only one.
TEST(ModuleOptions, DefaultPackagePaths) {
  const std::string sample = "/usr/share/pavonix/sample.mpf";
  struct Case {
    Env env;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{{"HOME", "/home/ann"}}, {"/home/ann/.local/share/pavonix/default.mpf", sample}},
      {{{"HOME", "/home/ann/"}}, {"/home/ann/.local/share/pavonix/default.mpf", sample}},
      {{{"HOME", "/"}}, {"/.local/share/pavonix/default.mpf", sample}},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}}, {"/data/pavonix/default.mpf", sample}},
      // A relative XDG_DATA_HOME is to be ignored.
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}}, {"/home/ann/.local/share/pavonix/default.mpf", sample}},
      {{}, {sample}},
      {{{"HOME", "relative"}}, {sample}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    const auto paths = DefaultPackagePaths(
        [&c](const char* name) -> const char* {
          const auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        sample);
    EXPECT_EQ(paths, c.paths);
  }
}

// The relative path resolves against the program's directory. "/usr/libexec/xscreensaver/pavonix"
// has the directory "/usr/libexec/xscreensaver", two ".." steps reach "/usr", and appending gives
// "/usr/share/pavonix/sample.mpf". A bare name or an empty path has no directory, so the result is
// "".
TEST(ModuleOptions, TheSampleBesideTheInstalledProgram) {
  const std::string relative = "../../share/pavonix/sample.mpf";
  EXPECT_EQ(InstalledSamplePath("/usr/libexec/xscreensaver/pavonix", relative), "/usr/share/pavonix/sample.mpf");
  EXPECT_EQ(InstalledSamplePath("/usr/local/libexec/xscreensaver/pavonix", relative),
            "/usr/local/share/pavonix/sample.mpf");
  EXPECT_EQ(InstalledSamplePath("/tmp/unpacked/usr/libexec/xscreensaver/pavonix", relative),
            "/tmp/unpacked/usr/share/pavonix/sample.mpf");
  EXPECT_EQ(InstalledSamplePath("pavonix", relative), "");
  EXPECT_EQ(InstalledSamplePath("", relative), "");
}

}  // namespace
}  // namespace pavonix::x11
