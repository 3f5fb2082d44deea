// mpftool set: changes the settings a user can change, as the settings dialog's
// apply does: the header is rewritten in place and only the order, interval,
// sound and option bytes can differ afterwards.
#include <cstdio>
#include <optional>
#include <string>

#include "engine/package/package_io.h"
#include "engine/package/package_options.h"
#include "engine/package/std_file_access.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

constexpr const char* kHelp =
    "Usage: mpftool set PKG [--interval N] [--order sequential|random] [--sound on|off]\n"
    "                       [--monitors each|same|primary] [--continue on|off]\n"
    "                       [--motion off|gentle]\n"
    "Changes the settings of the package PKG in its header, in place; every other\n"
    "byte of the file stays as it is.  --monitors, --continue and --motion store\n"
    "the engine's options (a package without them keeps its other reserved bytes\n"
    "until one of them is set; those not given then keep their present values).\n";

}  // namespace

// Only the settings named on the command line are held in the optionals, so that only those are
// changed in the header. The header is read, changed and written back whole, and the result is
// then printed.
int Set(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  std::string path;
  // randomOrder holds 1 for random and 0 for sequential, as the header stores it.
  std::optional<uint16_t> interval, randomOrder;
  std::optional<uint8_t> soundOff;
  std::optional<MonitorsMode> monitors;
  std::optional<bool> continueShow;
  std::optional<MotionMode> motion;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--interval") {
      interval = static_cast<uint16_t>(cli::ParseInteger(a, cli::OptionValue(args, i), 0, 65535));
    } else if (a == "--order") {
      const std::string v = cli::OptionValue(args, i);
      if (v != "sequential" && v != "random") throw cli::UsageError("--order takes sequential or random");
      randomOrder = v == "random" ? 1 : 0;
    } else if (a == "--sound") {
      // The header stores the opposite of --sound: "on" gives SoundOff 0 and "off" gives 1.
      soundOff = ParseOnOff(a, cli::OptionValue(args, i)) ? 0 : 1;
    } else if (a == "--monitors") {
      monitors = ParseMonitors(cli::OptionValue(args, i));
    } else if (a == "--continue") {
      continueShow = ParseOnOff(a, cli::OptionValue(args, i));
    } else if (a == "--motion") {
      motion = ParseMotion(cli::OptionValue(args, i));
    } else if (a.size() > 1 && a[0] == '-') {
      throw cli::UsageError("set: unknown option " + a);
    } else if (path.empty()) {
      path = a;
    } else {
      throw cli::UsageError("set takes one package");
    }
  }
  if (path.empty()) throw cli::UsageError("set needs a package");
  // With no setting given, nothing would be changed, so this is refused as bad usage.
  if (!interval && !randomOrder && !soundOff && !monitors && !continueShow && !motion) {
    throw cli::UsageError("set needs --interval, --order, --sound, --monitors, --continue or --motion");
  }

  StdFileAccess files;
  PackageHeader header;
  {
    const auto file = files.OpenRead(path, FileShare::Read);
    if (!file) throw cli::ToolError(path + ": cannot open the file");
    // Writing 155 bytes into a shorter file would lengthen it.
    const size_t got = ReadPackageHeader(*file, header);
    if (got < kHeaderSize) {
      throw cli::ToolError(path + ": too short to be a package (" + std::to_string(got) + " bytes)");
    }
  }
  if (interval) header.SetInterval(*interval);
  if (randomOrder) header.SetRandomOrder(*randomOrder);
  if (soundOff) header.SetSoundOff(*soundOff);
  // The options are read from the header first, so any of monitors, continue and motion that is
  // not given keeps its present value. A failed write throws before SavePackageHeader, so the file
  // is left as it was.
  if (monitors || continueShow || motion) {
    PackageOptions options = ReadPackageOptions(header);
    if (monitors) options.monitors = *monitors;
    if (continueShow) options.continueShow = *continueShow;
    if (motion) options.motion = *motion;
    if (!WritePackageOptions(header, options)) {
      throw cli::ToolError(path + ": its options are of version " + std::to_string(OptionsVersionOf(header)) +
                           ", which this mpftool does not know; nothing was changed");
    }
  }
  SavePackageHeader(files, path, header);
  // The printed values are read back from the updated header, so they show what was saved rather
  // than what was asked for. The options are printed only when the header's options mark is Valid.
  const PackageOptions options = ReadPackageOptions(header);
  std::printf("%s: Interval %u, RandomOrder %u, SoundOff %u", path.c_str(), header.Interval(), header.RandomOrder(),
              header.SoundOff());
  if (ReadOptionsMark(header) == OptionsMark::Valid) {
    std::printf(", Monitors %s, Continue %s, Motion %s", std::string(MonitorsName(options.monitors)).c_str(),
                options.continueShow ? "on" : "off", std::string(MotionName(options.motion)).c_str());
  }
  std::printf("\n");
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
