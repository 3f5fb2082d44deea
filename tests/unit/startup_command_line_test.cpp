/*
 * Checks the engine's startup path one table of cases at a time. SplitCommandLine turns the raw
 * line into arguments, and ReadWindowHandle reads a handle from text. ParseRunMode picks a mode
 * and flags from the split arguments, and Dispatch runs the handler for that mode and returns its
 * exit code. Further tests check that ArgumentText, ElevatedRestartParameters and JoinArguments
 * give text that splits back into the intended arguments, and that ClassifyOSVersion maps version
 * triples to fixed codes. Every loop streams the case's label or line into the failure message, so
 * a failing row can be found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/startup/command_line.h"
#include "engine/startup/dispatch.h"
#include "engine/system/os_version.h"

namespace pavonix {
namespace {

using Args = std::vector<std::string>;

// Each expected list starts with the program name. So even an empty line yields one empty
// argument, while empty quotes elsewhere yield none. Quotes never end an argument: they only
// switch whether blanks split, and they vanish from the result.
TEST(SplitCommandLine, FollowsThePlatformRules) {
  struct Case {
    const char* label;
    const char* line;
    Args expected;
  };
  // In these cases every control character counts as a blank, but the high byte \xfc does not. The
  // literal "\x1f" "a" is written as two strings so that the hex escape does not swallow the a.
  const Case cases[] = {
      {"program only", "saver.scr", {"saver.scr"}},
      {"quoted program with blank", "\"C:\\My Saver\\x.scr\" /s", {"C:\\My Saver\\x.scr", "/s"}},
      {"runs of blanks", "x.scr   /p\t\t1234  ", {"x.scr", "/p", "1234"}},
      {"control characters are blanks", "x.scr\x01/s\x1f" "a", {"x.scr", "/s", "a"}},
      {"quotes group and vanish", "x.scr /p \"12\"34", {"x.scr", "/p", "1234"}},
      {"quoted blank", "x.scr \"a b\" c", {"x.scr", "a b", "c"}},
      {"empty quotes are no argument", "x.scr \"\" /s", {"x.scr", "/s"}},
      {"empty quotes before an argument", "x.scr \"\"/s", {"x.scr", "/s"}},
      {"unclosed quote runs to the end", "x.scr \"/p 5", {"x.scr", "/p 5"}},
      {"lone quote at the end ends the list", "x.scr /s \"", {"x.scr", "/s"}},
      {"high characters are not blanks", "x.scr /\xfc", {"x.scr", "/\xfc"}},
      {"empty line", "", {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.label;
  }
}

// Accepted forms are decimal, hex after $, x or 0x in either case, leading blanks and a sign.
// Trailing characters, inner or trailing blanks, a bare prefix or sign, and any decimal outside 32
// bits all read as 0. That makes a failure indistinguishable from a real "0".
TEST(ReadWindowHandle, ConvertsLikeThePlatform) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Worked value: 4D2 hex is 4*256 + 13*16 + 2 = 1234. Hex is read as 32 unsigned bits and
  // reinterpreted, so $FFFFFFFF gives -1, while decimal 2147483648 overflows to 0.
  const Case cases[] = {
      {"1234", 1234},     {"$4D2", 1234},        {"0x4d2", 1234},      {"x4D2", 1234},
      {"X4d2", 1234},     {"0X4D2", 1234},       {"  77", 77},         {"+5", 5},
      {"-5", -5},         {"-$10", -16},         {"$FFFFFFFF", -1},    {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},                {"2147483648", 0},    {"$100000000", 0},
      {"", 0},            {"abc", 0},            {"12a", 0},           {"$", 0},
      {"0x", 0},          {" ", 0},              {"12 ", 0},           {"1 2", 0},
      {"-", 0},           {"0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadWindowHandle(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

// The mode comes from the letter of the first argument after its switch character, in either case.
// Unknown letters, a bare switch and a high byte all give Show. Extra letters are ignored, so /pa
// is p. The p and a switches read the handle from the next argument and fall back to Show without
// one. An unreadable handle still gives Preview with handle 0. No argument at all is
// SettingsNoArgument, unlike an explicit c.
TEST(ParseRunMode, CommandLinesGiveModesAndHandles) {
  struct Case {
    const char* line;
    RunMode mode;
    int32_t handle;
  };
  const Case cases[] = {
      {"x.scr", RunMode::SettingsNoArgument, 0},
      {"x.scr /S", RunMode::Show, 0},
      {"x.scr /s", RunMode::Show, 0},
      {"x.scr -s", RunMode::Show, 0},
      {"x.scr xs", RunMode::Show, 0},
      {"x.scr s", RunMode::Show, 0},
      {"x.scr /", RunMode::Show, 0},
      {"x.scr /q", RunMode::Show, 0},
      {"x.scr /c:4711", RunMode::Settings, 0},
      {"x.scr /C", RunMode::Settings, 0},
      {"x.scr /c 99", RunMode::Settings, 0},
      {"x.scr /p 1234", RunMode::Preview, 1234},
      {"x.scr /P $4D2", RunMode::Preview, 1234},
      {"x.scr /p", RunMode::Show, 0},
      {"x.scr /p abc", RunMode::Preview, 0},
      {"x.scr /p 0", RunMode::Preview, 0},
      {"x.scr /a 1234", RunMode::ChangePassword, 1234},
      {"x.scr /a", RunMode::Show, 0},
      {"x.scr /u", RunMode::Uninstall, 0},
      {"x.scr /U extra args", RunMode::Uninstall, 0},
      {"x.scr /\xfc", RunMode::Show, 0},
      {"x.scr \"\" /p 5", RunMode::Preview, 5},
      {"x.scr /pa 5", RunMode::Preview, 5},
  };
  for (const Case& c : cases) {
    const StartupState state = ParseRunMode(SplitCommandLine(c.line));
    EXPECT_EQ(state.mode, c.mode) << c.line;
    EXPECT_EQ(state.parentWindow, c.handle) << c.line;
    // None of these lines carries the elevated marker, so the restart flag must stay off
    // throughout.
    EXPECT_FALSE(state.elevatedRestart) << c.line;
  }
}

// The engine's own switches match only case-sensitively and as whole arguments. A near miss is
// read by its letter as an ordinary switch: p becomes Preview with an unusable handle, or Show
// when no second argument follows. write-settings counts only as the first argument, since it is
// Show when it comes second.
TEST(ParseRunMode, TheEnginesOwnSwitchesAreMatchedWholeAndExactly) {
  struct Case {
    const char* line;
    RunMode mode;
    bool elevatedRestart;
  };
  const Case cases[] = {
      // The elevated settings write, with or without a valid handover: the
      // write itself refuses a bad one.
      {"x.scr /pavonix:write-settings C:\\x.mpf 5 0 1", RunMode::WriteSettings, false},
      {"x.scr /pavonix:write-settings", RunMode::WriteSettings, false},
      {"x.scr \"/pavonix:write-settings\" a", RunMode::WriteSettings, false},
      // Near misses keep the mode their first letter gives: a preview without a
      // usable window (nothing starts), or a show without a second argument.
      {"x.scr /PAVONIX:WRITE-SETTINGS C:\\x.mpf 5 0 1", RunMode::Preview, false},
      {"x.scr /pavonix:write-settingsX C:\\x.mpf 5 0 1", RunMode::Preview, false},
      {"x.scr -pavonix:write-settings C:\\x.mpf 5 0 1", RunMode::Preview, false},
      {"x.scr /pavonix:write C:\\x.mpf", RunMode::Preview, false},
      {"x.scr /pavonix:write-settings-", RunMode::Show, false},
      {"x.scr C:\\x.mpf /pavonix:write-settings", RunMode::Show, false},
      // The marker of a restarted uninstall, anywhere after /u.
      {"x.scr /U /pavonix:elevated", RunMode::Uninstall, true},
      {"x.scr /u extra /pavonix:elevated", RunMode::Uninstall, true},
      {"x.scr /u /pavonix:elevatedX", RunMode::Uninstall, false},
      {"x.scr /u /PAVONIX:ELEVATED", RunMode::Uninstall, false},
      {"x.scr /u", RunMode::Uninstall, false},
      // Only uninstall mode reads it.
      {"x.scr /pavonix:elevated", RunMode::Show, false},
      {"x.scr /s /pavonix:elevated", RunMode::Show, false},
      {"x.scr /c /pavonix:elevated", RunMode::Settings, false},
  };
  for (const Case& c : cases) {
    const StartupState state = ParseRunMode(SplitCommandLine(c.line));
    EXPECT_EQ(state.mode, c.mode) << c.line;
    EXPECT_EQ(state.elevatedRestart, c.elevatedRestart) << c.line;
  }
}

// Silent is set by an exact S switch after /U, with either / or - in these cases; /SX or a bare S
// leave it off. When /s itself is the first argument, the mode is Show and silent stays false even
// if another /S follows.
TEST(ParseRunMode, TheQuietUninstallAndMakingTheEngineCurrent) {
  struct Case {
    const char* line;
    RunMode mode;
    bool silent;
  };
  const Case cases[] = {
      // What the uninstall entry's QuietUninstallString gives.
      {"\"C:\\My Saver\\Ocean.scr\" /U /S", RunMode::Uninstall, true},
      {"x.scr /u /s", RunMode::Uninstall, true},
      {"x.scr -U -S", RunMode::Uninstall, true},
      {"x.scr /U /S /pavonix:elevated", RunMode::Uninstall, true},
      {"x.scr /U", RunMode::Uninstall, false},
      {"x.scr /U /SX", RunMode::Uninstall, false},
      {"x.scr /U S", RunMode::Uninstall, false},
      // /s alone is the show, as ever.
      {"x.scr /s", RunMode::Show, false},
      {"x.scr /s /S", RunMode::Show, false},
      // The Start-menu shortcut's switch, matched whole.
      {"x.scr /pavonix:make-current", RunMode::MakeCurrent, false},
      {"x.scr /pavonix:make-current extra", RunMode::MakeCurrent, false},
      {"x.scr /PAVONIX:MAKE-CURRENT", RunMode::Show, false},
      {"x.scr /pavonix:make-currentX", RunMode::Show, false},
  };
  for (const Case& c : cases) {
    const StartupState state = ParseRunMode(SplitCommandLine(c.line));
    EXPECT_EQ(state.mode, c.mode) << c.line;
    EXPECT_EQ(state.silent, c.silent) << c.line;
  }
}

// The text after the program name is returned as written, inner quotes and trailing blanks kept,
// with the blanks before it dropped. An unquoted name ends at its first blank, so the tail of a
// path with a space becomes part of the arguments.
TEST(ArgumentText, IsTheLineAfterTheProgramNameAsGiven) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"x.scr", ""},
      {"x.scr /U", "/U"},
      {"\"C:\\My Saver\\Ocean Waves.scr\" /U", "/U"},
      {"C:\\windows\\Ocean Waves.scr /U", "Waves.scr /U"},  // unquoted: the name ends at the blank
      {"x.scr   /u  \"a  b\"  ", "/u  \"a  b\"  "},
      {"\"x.scr\"/c:12", ""},  // a quote does not end an argument: all of it is the name
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgumentText(c.line), c.expected) << c.line;
    // What the text splits into is what the whole line's arguments were.
    Args whole = SplitCommandLine(c.line);
    // Dropping the first element of both splits compares arguments only. For "\"x.scr\"/c:12" both
    // lists are empty, because the whole line is the name.
    whole.erase(whole.begin());
    Args tail = SplitCommandLine(std::string("p ") + c.expected);
    tail.erase(tail.begin());
    EXPECT_EQ(tail, whole) << c.line;
  }
}

// The parameters are split behind a quoted program path, and that first element is then
// overwritten with the original one. So only the arguments and the appended kElevatedRestartSwitch
// are compared, whatever the path looks like.
TEST(ElevatedRestartParameters, TheNewInstanceReadsTheSameArgumentsAndThenItsMarker) {
  const char* const lines[] = {
      "x.scr /u",
      "\"C:\\My Saver\\Ocean Waves.scr\" /U",
      "x.scr /u \"a  b\"  c",
      "x.scr",
      // The line ends inside an open quote: as given, the marker would join the
      // last argument and the new instance would restart yet again.
      "x.scr /u \"abc",
      "x.scr /u \"",
      "x.scr /u \"\"\"",
      "x.scr /u\t\"C:\\a b",
  };
  for (const char* line : lines) {
    Args expected = SplitCommandLine(line);
    expected.push_back(kElevatedRestartSwitch);
    // The shell puts the program's path, quoted, in front of the parameters.
    Args restarted = SplitCommandLine(std::string("\"C:\\WINDOWS\\x.scr\" ") + ElevatedRestartParameters(line));
    restarted[0] = expected[0];
    EXPECT_EQ(restarted, expected) << line;
    // Only uninstall lines are checked for the flag, because ParseRunMode reads the marker in no
    // other mode.
    if (ParseRunMode(SplitCommandLine(line)).mode == RunMode::Uninstall) {
      EXPECT_TRUE(ParseRunMode(restarted).elevatedRestart) << line;
    }
  }
}

// Arguments holding a space or a tab must survive JoinArguments followed by SplitCommandLine
// unchanged. QuoteArgument wraps an argument with a blank in quotes and leaves one without blanks
// as it is.
TEST(JoinArguments, QuotesWhatSplitCommandLineWouldCut) {
  const Args cases[] = {
      {"/pavonix:write-settings", "C:\\Program Files\\My Saver\\Ocean Waves.mpf", "65535", "1", "0"},
      {"/u", "a\tb", "x"},
      {"plain", "C:\\WINDOWS\\SYSTEM32\\OCEAN.MPF"},
  };
  for (const Args& arguments : cases) {
    const std::string line = "x.scr " + JoinArguments(arguments);
    Args expected = {"x.scr"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
  }
  EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
  EXPECT_EQ(QuoteArgument("ab"), "ab");
}

// Each row gives major, minor and platform numbers with the exact code expected back. The labels
// only name the rows.
TEST(ClassifyOSVersion, FollowsTheVersionTable) {
  struct Case {
    const char* label;
    uint32_t major, minor, platform;
    uint8_t expected;
  };
  const Case cases[] = {
      {"Windows 95", 4, 0, 1, 0},     {"Windows 98", 4, 10, 1, 1},  {"Windows Me", 4, 90, 1, 2},
      {"NT 3.51", 3, 51, 2, 3},       {"NT 4.0", 4, 0, 2, 4},       {"Windows 2000", 5, 0, 2, 6},
      {"Windows XP", 5, 1, 2, 5},     {"Server 2003", 5, 2, 2, 5},  {"Windows 7", 6, 1, 2, 1},
      {"Windows 10", 10, 0, 2, 1},    {"unknown 4.x", 4, 3, 2, 2},  {"Win32s 3.1", 3, 10, 0, 3},
      {"zero", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyOSVersion(c.major, c.minor, c.platform), c.expected) << c.label;
  }
}

// Each handler logs its name and returns a distinct code. This shows both which handler ran and
// that its result became the exit code. changePassword returns nothing, so that mode exits with 0.
// Preview and ChangePassword with handle 0 call nothing. A show returning 1 skips
// restoreForeground, and an empty ModeHandlers still gives 0.
TEST(Dispatch, StartsTheModesWorkAndReturnsItsExitCode) {
  std::string log;
  ModeHandlers h;
  h.showWindow = [&] { log += "show;"; return 1; };
  h.settingsDialog = [&] { log += "settings;"; return 0; };
  h.previewWindow = [&](int32_t parent) { log += "preview " + std::to_string(parent) + ";"; return 0; };
  h.changePassword = [&](int32_t parent) { log += "password " + std::to_string(parent) + ";"; };
  h.runUninstall = [&](bool restarted, bool silent) {
    log += std::string("uninstall") + (restarted ? " restarted" : "") + (silent ? " quietly" : "") + ";";
    return restarted ? 1 : 0;
  };
  h.writeSettings = [&] { log += "write settings;"; return 3; };
  h.makeCurrent = [&] { log += "make current;"; return 0; };
  h.restoreForeground = [&] { log += "foreground;"; };

  struct Case {
    StartupState state;
    int code;
    const char* log;
  };
  // StartupState is filled in the order mode, parentWindow, elevatedRestart, silent. So
  // {RunMode::Uninstall, 0, true} sets the restart flag, and the next row sets silent.
  const Case cases[] = {
      {{RunMode::Show, 0}, 1, "show;"},  // no package: ends at once
      {{RunMode::SettingsNoArgument, 0}, 0, "settings;"},
      {{RunMode::Settings, 0}, 0, "settings;"},
      {{RunMode::Preview, 42}, 0, "preview 42;"},
      {{RunMode::Preview, 0}, 0, ""},
      {{RunMode::ChangePassword, 7}, 0, "password 7;"},
      {{RunMode::ChangePassword, 0}, 0, ""},
      {{RunMode::Uninstall, 0}, 0, "uninstall;"},
      {{RunMode::Uninstall, 0, true}, 1, "uninstall restarted;"},
      {{RunMode::Uninstall, 0, false, true}, 0, "uninstall quietly;"},
      {{RunMode::WriteSettings, 0}, 3, "write settings;"},
      {{RunMode::MakeCurrent, 0}, 0, "make current;"},
  };
  for (const Case& c : cases) {
    // Every handler appends to the same log, so it is cleared before each case, or earlier calls
    // would show up in the comparison.
    log.clear();
    EXPECT_EQ(Dispatch(c.state, h), c.code) << static_cast<int>(c.state.mode);
    EXPECT_EQ(log, c.log) << static_cast<int>(c.state.mode);
  }
  // A show that ran brings the previous window back.
  log.clear();
  h.showWindow = [&] { log += "show;"; return 0; };
  EXPECT_EQ(Dispatch({RunMode::Show, 0}, h), 0);
  EXPECT_EQ(log, "show;foreground;");
  // Modes with nothing to start yet end with exit code 0.
  EXPECT_EQ(Dispatch({RunMode::Show, 0}, ModeHandlers{}), 0);
}

}  // namespace
}  // namespace pavonix
