/*
 * Builds, checks and carries out the command line of the elevated settings write.
 * SettingsHandoverArguments produces the arguments that ReadSettingsHandover accepts back, and
 * SamePath ties the handed path to the running engine's package. RunWriteSettings then opens that
 * package through SaverComm, changes only the handed fields in its header and saves it. Each
 * outcome becomes a WriteSettingsExit code.
 */
#include "engine/settings/elevated_write.h"

#include "engine/package/errors.h"
#include "engine/system/arguments.h"

namespace pavonix {
namespace {

// Plain decimal digits only (no sign, blank or hexadecimal), at most max.
std::optional<uint32_t> ReadField(const std::string& text, uint32_t max) {
  // More than five digits are refused before the loop, so value never exceeds 99999 and cannot
  // overflow a uint32_t. The largest field maximum is 0xFFFF = 65535.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::vector<std::string> SettingsHandoverArguments(const std::string& packagePath, const PackageHeader& header) {
  std::vector<std::string> arguments{kWriteSettingsSwitch, packagePath, std::to_string(header.Interval()),
                                     std::to_string(header.RandomOrder()), std::to_string(header.SoundOff())};
  // Options go out only with a valid mark. That gives 5 arguments, or 8 with options, which
  // ReadSettingsHandover counts as 6 or 9 with the program name.
  if (ReadOptionsMark(header) == OptionsMark::Valid) {
    const PackageOptions options = ReadPackageOptions(header);
    arguments.push_back(std::to_string(static_cast<int>(options.monitors)));
    arguments.push_back(options.continueShow ? "1" : "0");
    arguments.push_back(std::to_string(static_cast<int>(options.motion)));
  }
  return arguments;
}

std::optional<SettingsHandover> ReadSettingsHandover(const std::vector<std::string>& arguments) {
  // The counts include the program name: 6 carries no options, 8 adds Monitors and Continue, and 9
  // also adds Motion.
  if ((arguments.size() != 6 && arguments.size() != 8 && arguments.size() != 9) || arguments[1] != kWriteSettingsSwitch ||
      arguments[2].empty()) {
    return std::nullopt;
  }
  const auto interval = ReadField(arguments[3], 0xFFFF);
  const auto randomOrder = ReadField(arguments[4], 0xFFFF);
  const auto soundOff = ReadField(arguments[5], 0xFF);
  if (!interval || !randomOrder || !soundOff) return std::nullopt;
  SettingsHandover handover{arguments[2], static_cast<uint16_t>(*interval), static_cast<uint16_t>(*randomOrder),
                            static_cast<uint8_t>(*soundOff), std::nullopt};
  if (arguments.size() >= 8) {
    // Same is the highest monitors mode (2), so 0 to 2 pass and 3 is refused.
    const auto monitors = ReadField(arguments[6], static_cast<uint32_t>(MonitorsMode::Same));
    const auto continueShow = ReadField(arguments[7], 1);
    if (!monitors || !continueShow) return std::nullopt;
    // Motion inside options is not used by RunWriteSettings, which takes Motion only from
    // handover.motion.
    handover.options = PackageOptions{static_cast<MonitorsMode>(*monitors), *continueShow == 1};
  }
  if (arguments.size() == 9) {
    const auto motion = ReadField(arguments[8], static_cast<uint32_t>(MotionMode::Gentle));
    if (!motion) return std::nullopt;
    handover.motion = static_cast<MotionMode>(*motion);
  }
  return handover;
}

bool SamePath(const std::string& a, const std::string& b, const LeadBytes& lead) {
  if (a.size() != b.size()) return false;
  // i advances by whole characters, so a lead byte is never separated from its trail byte. The
  // equal sizes make reading b at the same offset valid.
  for (size_t i = 0; i < a.size();) {
    const size_t length = CharLength(a, i, lead);
    if (length == 2) {
      // A double-byte character is compared as it is: its second byte may look
      // like an ASCII letter without being one.
      if (a.compare(i, 2, b, i, 2) != 0) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i += length;
  }
  return true;
}

int RunWriteSettings(const std::vector<std::string>& arguments, SaverComm& comm, const std::string& enginePath,
                     const LeadBytes& lead) {
  const std::optional<SettingsHandover> handover = ReadSettingsHandover(arguments);
  // The handed path is only checked, never used: the package that is opened and written is always
  // the one derived from enginePath.
  if (!handover || !SamePath(handover->packagePath, PackagePathOf(enginePath, lead), lead)) return kSettingsRefused;
  try {
    // As the dialog does: no package, nothing to write and nothing to report.
    if (!comm.OpenPackage(enginePath)) return kSettingsWritten;
    PackageHeader& header = comm.Header();
    header.SetInterval(handover->interval);
    header.SetRandomOrder(handover->randomOrder);
    header.SetSoundOff(handover->soundOff);
    // Options of a version this engine does not know stay as they are; Motion,
    // when the handover does not carry it, keeps the package's value.
    if (handover->options) {
      PackageOptions options = ReadPackageOptions(header);
      options.monitors = handover->options->monitors;
      options.continueShow = handover->options->continueShow;
      if (handover->motion) options.motion = *handover->motion;
      WritePackageOptions(header, options);
    }
    comm.SavePackageHeader();
    return kSettingsWritten;
  } catch (const EWriteError&) {
    return kSettingsWriteFailed;
  } catch (...) {
    return kSettingsNotOpened;
  }
}

}  // namespace pavonix
