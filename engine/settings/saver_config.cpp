/*
 * Drives the screensaver's settings dialog through an abstract view, using the package header held
 * by SaverComm as the dialog's model. FormCreate reads the package and fills the controls. Control
 * events compare against or update that header and enable Apply. Apply or OK copies the controls
 * back into the header and writes it, either directly or, when a limited process may not write the
 * package, through an elevated instance started via PackageWriteRights.
 */
#include "engine/settings/saver_config.h"

#include "engine/package/errors.h"
#include "engine/settings/elevated_write.h"
#include "engine/settings/integer_text.h"

namespace pavonix {

// These names are what the view passes as senderName to rbNormalizeClick, which compares them
// against this function's results.
std::string_view RadioName(ConfigRadio radio) {
  switch (radio) {
    case ConfigRadio::Normalize: return "rbNormalize";
    case ConfigRadio::Randomize: return "rbRandomize";
    case ConfigRadio::SoundOn: return "rbSoundOn";
    case ConfigRadio::SoundOff: return "rbSoundOff";
    case ConfigRadio::MonitorsEach: return "rbMonitorsEach";
    case ConfigRadio::MonitorsSame: return "rbMonitorsSame";
    case ConfigRadio::MonitorsPrimary: return "rbMonitorsPrimary";
    case ConfigRadio::ContinueOn: return "rbContinueOn";
    case ConfigRadio::ContinueOff: return "rbContinueOff";
    case ConfigRadio::MotionOff: return "rbMotionOff";
    case ConfigRadio::MotionGentle: return "rbMotionGentle";
  }
  return {};
}

// Radios of one group exclude each other. A value outside the known ones forms a group of its own.
std::vector<ConfigRadio> RadioGroupOf(ConfigRadio radio) {
  switch (radio) {
    case ConfigRadio::Normalize:
    case ConfigRadio::Randomize:
      return {ConfigRadio::Normalize, ConfigRadio::Randomize};
    case ConfigRadio::SoundOn:
    case ConfigRadio::SoundOff:
      return {ConfigRadio::SoundOn, ConfigRadio::SoundOff};
    case ConfigRadio::MonitorsEach:
    case ConfigRadio::MonitorsSame:
    case ConfigRadio::MonitorsPrimary:
      return {ConfigRadio::MonitorsEach, ConfigRadio::MonitorsSame, ConfigRadio::MonitorsPrimary};
    case ConfigRadio::ContinueOn:
    case ConfigRadio::ContinueOff:
      return {ConfigRadio::ContinueOn, ConfigRadio::ContinueOff};
    case ConfigRadio::MotionOff:
    case ConfigRadio::MotionGentle:
      return {ConfigRadio::MotionOff, ConfigRadio::MotionGentle};
  }
  return {radio};
}

namespace {

ConfigRadio MonitorsRadio(MonitorsMode mode) {
  switch (mode) {
    case MonitorsMode::Each: return ConfigRadio::MonitorsEach;
    case MonitorsMode::Same: return ConfigRadio::MonitorsSame;
    // Primary, and any value outside the enumeration, falls through to the return after the
    // switch, so an unknown mode shows as Primary.
    case MonitorsMode::Primary: break;
  }
  return ConfigRadio::MonitorsPrimary;
}

}  // namespace

// Serves where the platform offers no elevation. Unsupported makes NeedsElevatedWrite false, so
// the shield never shows and every save goes straight to SavePackageHeader. One static instance is
// shared by every caller.
PackageWriteRights& PackageWriteRights::WithoutElevation() {
  class None final : public PackageWriteRights {
   public:
    Elevation ProcessElevation() override { return Elevation::Unsupported; }
    bool WriteDenied(const std::string&) override { return false; }
    ElevatedRun WriteElevated(const std::string&, const PackageHeader&) override { return {}; }
  };
  static None none;
  return none;
}

void TSaverConfigForm::FormCreate() {
  view_.SetSkinActive(true);
  view_.ShowSettingsTab();
  // Without a package the controls keep their initial states and HeaderRead stays false.
  if (comm_.OpenPackage(enginePath_)) FillControls();
  // Apply is disabled after FillControls because setting the interval text there enables it.
  view_.SetApplyEnabled(false);
  if (comm_.HeaderRead() && NeedsElevatedWrite()) ShowShield();
}

bool TSaverConfigForm::NeedsElevatedWrite() {
  // Both conditions are needed: only a limited process can gain rights by elevating, and only a
  // denied write calls for it.
  return rights_.ProcessElevation() == Elevation::Limited && rights_.WriteDenied(comm_.PackagePath());
}

void TSaverConfigForm::ShowShield() {
  shield_ = true;
  view_.SetShield(true);
}

void TSaverConfigForm::WriteThroughElevatedInstance() {
  // Sends the in-memory header, which ReadSettings has already updated from the controls.
  const ElevatedRun run = rights_.WriteElevated(comm_.PackagePath(), comm_.Header());
  if (run.outcome == ElevatedRun::Outcome::Finished) {
    if (run.exitCode == kSettingsWritten) return;
    // A short write in the elevated instance becomes EWriteError here; every other outcome falls
    // through to EFOpenError with the package path.
    if (run.exitCode == kSettingsWriteFailed) throw EWriteError();
  }
  // Declined, not started, or not opened there either: the package is as it was.
  throw EFOpenError(comm_.PackagePath());
}

void TSaverConfigForm::FillControls() {
  const PackageHeader& header = comm_.Header();
  // Setting the text runs EDIntervalChange, which stores the same value again
  // and enables Apply; FormCreate disables it afterwards.
  view_.SetIntervalText(std::to_string(header.Interval()));
  view_.CheckRadio(header.RandomOrder() != 0 ? ConfigRadio::Randomize : ConfigRadio::Normalize);
  view_.CheckRadio(header.SoundOff() == 1 ? ConfigRadio::SoundOff : ConfigRadio::SoundOn);
  const PackageOptions options = ReadPackageOptions(header);
  view_.CheckRadio(MonitorsRadio(options.monitors));
  view_.CheckRadio(options.continueShow ? ConfigRadio::ContinueOn : ConfigRadio::ContinueOff);
  view_.CheckRadio(options.motion == MotionMode::Gentle ? ConfigRadio::MotionGentle : ConfigRadio::MotionOff);
  // Options of an unknown version are still shown but cannot be changed.
  view_.SetOptionsEnabled(ReadOptionsMark(header) != OptionsMark::UnknownVersion);
}

PackageOptions TSaverConfigForm::ChosenOptions() {
  // Starts from the header's options, so a field whose radios are all unchecked keeps its stored
  // value.
  PackageOptions options = ReadPackageOptions(comm_.Header());
  for (const MonitorsMode m : {MonitorsMode::Each, MonitorsMode::Same, MonitorsMode::Primary}) {
    if (view_.RadioChecked(MonitorsRadio(m))) options.monitors = m;
  }
  if (view_.RadioChecked(ConfigRadio::ContinueOn)) options.continueShow = true;
  if (view_.RadioChecked(ConfigRadio::ContinueOff)) options.continueShow = false;
  if (view_.RadioChecked(ConfigRadio::MotionOff)) options.motion = MotionMode::Off;
  if (view_.RadioChecked(ConfigRadio::MotionGentle)) options.motion = MotionMode::Gentle;
  return options;
}

void TSaverConfigForm::ReadSettings() {
  PackageHeader& header = comm_.Header();
  // All controls are read again here, so an interval text left empty (which EDIntervalChange
  // skips) is stored as 5.
  header.SetInterval(IntervalFromText(view_.IntervalText()));
  if (view_.RadioChecked(ConfigRadio::Normalize)) header.SetRandomOrder(0);
  if (view_.RadioChecked(ConfigRadio::Randomize)) header.SetRandomOrder(1);
  if (view_.RadioChecked(ConfigRadio::SoundOn)) header.SetSoundOff(0);
  if (view_.RadioChecked(ConfigRadio::SoundOff)) header.SetSoundOff(1);
  // Written only when changed: a package without options keeps its reserved
  // bytes, and options of an unknown version are never rewritten.
  const PackageOptions chosen = ChosenOptions();
  if (!(chosen == ReadPackageOptions(header))) WritePackageOptions(header, chosen);
}

void TSaverConfigForm::SaveSettings() {
  ReadSettings();
  // With no header read there is no package to write, and the values stay in memory only.
  if (!comm_.HeaderRead()) return;
  // The shield promised the prompt; a package that has become unwritable since
  // the dialog opened gets it now.
  if (!shield_ && NeedsElevatedWrite()) ShowShield();
  if (shield_) {
    WriteThroughElevatedInstance();
    return;
  }
  comm_.SavePackageHeader();
}

void TSaverConfigForm::ApplyBtnClick() {
  // A failed write raises before Apply is disabled, so the user can try again.
  SaveSettings();
  if (view_.ApplyEnabled()) view_.SetApplyEnabled(false);
}

void TSaverConfigForm::OKBtnClick() {
  // Apply disabled means nothing changed since the last load or apply, so OK then writes nothing.
  if (view_.ApplyEnabled()) ApplyBtnClick();
  view_.CloseForm();
}

void TSaverConfigForm::CancelBtnClick() { view_.CloseForm(); }

void TSaverConfigForm::rbNormalizeClick(std::string_view senderName) {
  // Compared with the header as last read or applied, not with the buttons'
  // previous state: clicking away and back again leaves Apply enabled.
  const PackageHeader& header = comm_.Header();
  bool differs = false;
  // At most one of these names equals senderName, and only that line assigns. For example,
  // clicking Randomize while the header holds RandomOrder 0 enables Apply. A name matching none
  // leaves differs false.
  if (senderName == RadioName(ConfigRadio::Normalize)) differs = header.RandomOrder() == 1;
  if (senderName == RadioName(ConfigRadio::Randomize)) differs = header.RandomOrder() == 0;
  if (senderName == RadioName(ConfigRadio::SoundOn)) differs = header.SoundOff() == 1;
  if (senderName == RadioName(ConfigRadio::SoundOff)) differs = header.SoundOff() == 0;
  const PackageOptions options = ReadPackageOptions(header);
  for (const MonitorsMode m : {MonitorsMode::Each, MonitorsMode::Same, MonitorsMode::Primary}) {
    if (senderName == RadioName(MonitorsRadio(m))) differs = options.monitors != m;
  }
  if (senderName == RadioName(ConfigRadio::ContinueOn)) differs = !options.continueShow;
  if (senderName == RadioName(ConfigRadio::ContinueOff)) differs = options.continueShow;
  if (senderName == RadioName(ConfigRadio::MotionOff)) differs = options.motion != MotionMode::Off;
  if (senderName == RadioName(ConfigRadio::MotionGentle)) differs = options.motion != MotionMode::Gentle;
  // This handler only ever enables Apply, never disables it.
  if (differs) view_.SetApplyEnabled(true);
}

void TSaverConfigForm::EDIntervalChange() {
  const std::string text = view_.IntervalText();
  // An empty text, as while the user clears the field to retype, changes neither the header nor
  // Apply.
  if (text.empty()) return;
  comm_.Header().SetInterval(IntervalFromText(text));
  view_.SetApplyEnabled(true);
}

void TSaverConfigForm::SpBtnIntervalUpClick() {
  // StrToInt raises EConvertError for a text that is not an integer, so the spin buttons leave
  // such a text unchanged and the error goes to the caller.
  const int32_t value = StrToInt(view_.IntervalText());
  // Counting up stops at 60, but a typed value above 60 can still be counted down. Setting the
  // text runs EDIntervalChange, which stores the new value.
  if (value < 60) view_.SetIntervalText(std::to_string(value + 1));
}

void TSaverConfigForm::SpBtnIntervalDownClick() {
  const int32_t value = StrToInt(view_.IntervalText());
  if (value > 0) view_.SetIntervalText(std::to_string(value - 1));
}

void TSaverConfigForm::OpenWebPage() {
  view_.ExecuteShell(ShellOwner::Desktop, "open", "IEXPLORE.EXE", ConfigTexts::kWebAddress);
}

void TSaverConfigForm::Label4Click() { OpenWebPage(); }

void TSaverConfigForm::Label6Click() { OpenWebPage(); }

void TSaverConfigForm::Label5Click() {
  // Builds a mailto: target from the configured address and hands the shell no parameters.
  view_.ExecuteShell(ShellOwner::None, "open", std::string("mailto:") + ConfigTexts::kMailAddress, "");
}

}  // namespace pavonix
