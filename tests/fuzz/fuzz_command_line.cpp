// The input is a command line the engine might be started with, and, read a
// second way, a list of arguments it might pass to a new instance of itself.
// Whatever the bytes:
// - the split gives no argument after the program name that is empty or holds
//   a quote, and the run mode follows from the first two arguments as the
//   table of run modes says;
// - arguments joined and split again come back unchanged, where each is
//   non-empty and holds no quote or NUL;
// - the text after the program name splits into the same arguments as the
//   whole line, and an instance started again with administrator rights reads
//   those arguments and then its own switch, whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/startup/command_line.h"
#include "engine/system/arguments.h"
#include "engine/system/int32_text.h"
#include "shared/install_layout.h"

namespace {

using Args = std::vector<std::string>;

void Check(bool condition) {
  if (!condition) std::abort();
}

Args WithoutProgram(Args args) {
  args.erase(args.begin());
  return args;
}

// The run mode from the table: the engine's own switches matched whole, else the
// first argument's second character, upper-cased if it is a..z; A and P need a
// second argument.  Uninstall mode reads its restart marker and /S (either
// case, "/" or "-") anywhere after the first argument.
void CheckRunMode(const Args& args) {
  using pavonix::RunMode;
  const pavonix::StartupState state = pavonix::ParseRunMode(args);
  RunMode mode = RunMode::Show;
  int32_t handle = 0;
  bool elevated = false;
  bool silent = false;
  if (args.size() < 2) {
    mode = RunMode::SettingsNoArgument;
  } else if (args[1] == pavonix::kWriteSettingsSwitch) {
    mode = RunMode::WriteSettings;
  } else if (args[1] == pavonix::kMakeCurrentSwitch) {
    mode = RunMode::MakeCurrent;
  } else {
    char letter = args[1].size() >= 2 ? args[1][1] : '\0';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter == 'U') {
      mode = RunMode::Uninstall;
      for (size_t i = 2; i < args.size(); ++i) {
        elevated = elevated || args[i] == pavonix::kElevatedRestartSwitch;
        silent = silent || args[i] == "/S" || args[i] == "/s" || args[i] == "-S" || args[i] == "-s";
      }
    } else if (letter == 'C') {
      mode = RunMode::Settings;
    } else if ((letter == 'A' || letter == 'P') && args.size() >= 3) {
      mode = letter == 'A' ? RunMode::ChangePassword : RunMode::Preview;
      int32_t value = 0;
      handle = pavonix::TryReadInt32(args[2], value) ? value : 0;
    }
  }
  Check(state.mode == mode);
  Check(state.parentWindow == handle);
  Check(state.elevatedRestart == elevated);
  Check(state.silent == silent);
}

// An argument that QuoteArgument can carry: not empty, no quote, no NUL.
bool Carriable(const std::string& argument) {
  return !argument.empty() && argument.find_first_of(std::string_view("\"\0", 2)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  // The whole input as a command line.
  const std::string line(reinterpret_cast<const char*>(data), size);
  const Args args = SplitCommandLine(line);
  Check(!args.empty());
  for (size_t i = 0; i < args.size(); ++i) {
    Check(args[i].find('"') == std::string::npos);
    Check(args[i].find('\0') == std::string::npos);
    Check(i == 0 || !args[i].empty());
  }
  CheckRunMode(args);
  if (!args[0].empty()) Check(SplitCommandLine(JoinArguments(args)) == args);

  const std::string text = ArgumentText(line);
  Check(WithoutProgram(SplitCommandLine("p " + text)) == WithoutProgram(args));
  // A real command line holds no NUL: the system's strings end there.
  if (line.find('\0') == std::string::npos) {
    Args expected = WithoutProgram(args);
    expected.push_back(kElevatedRestartSwitch);
    const Args restarted = WithoutProgram(SplitCommandLine("\"C:\\x.scr\" " + ElevatedRestartParameters(line)));
    Check(restarted == expected);
    if (ParseRunMode(args).mode == RunMode::Uninstall) {
      Check(ParseRunMode(SplitCommandLine("x.scr " + ElevatedRestartParameters(line))).elevatedRestart);
    }
  }

  // The input again as a list of arguments to pass on.
  FuzzedDataProvider provider(data, size);
  Args list;
  const size_t count = provider.ConsumeIntegralInRange<size_t>(1, 6);
  while (list.size() < count && provider.remaining_bytes() > 0) {
    std::string argument = provider.ConsumeRandomLengthString(64);
    if (Carriable(argument)) list.push_back(std::move(argument));
  }
  if (list.empty()) return 0;
  for (const std::string& argument : list) {
    const std::string quoted = QuoteArgument(argument);
    Check(quoted == argument || quoted == "\"" + argument + "\"");
  }
  const std::string joined = JoinArguments(list);
  Check(SplitCommandLine(joined) == list);
  Check(WithoutProgram(SplitCommandLine("x.scr " + ArgumentText(joined))) == WithoutProgram(list));
  CheckRunMode(list);
  return 0;
}
