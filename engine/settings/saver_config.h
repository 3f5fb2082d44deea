// The settings dialog's behaviour: three settings of the package header (slide
// order, sound on or off, the interval) and the engine's three options (which
// monitors show slides, whether a show continues where the last one stopped,
// whether the slide drifts in the pause) shown in controls and written back.
//
// The options live in the header's reserved bytes behind their mark
// (package_options.h).  The dialog writes them only when the user changes them,
// so that a package without options keeps its reserved bytes as they are; a
// package whose options are of a version this engine does not know shows them
// greyed and keeps them.
//
// TSaverConfigForm holds the handlers; the Win32 dialog (saver_config_win32)
// turns control notifications into them and gives them its controls through
// SaverConfigView, so that every path runs in tests against a fake view and an
// in-memory package.  The form owns no setting of its own: the values live in
// the process's in-memory package header (SaverComm), which it reads when it
// opens and writes back when the user applies.
//
// Errors of the package and of the integer reading are raised to the caller;
// the dialog shows them in the application-wide error box and goes on.
//
// A package in the system folder may be written only with administrator
// rights.  Where the dialog lacks them and could get them (User Account
// Control), OK and Apply carry the shield, and their write goes through an
// instance of the engine started with those rights (PackageWriteRights,
// elevated_write.h).  A user who declines the prompt gets the usual
// "Cannot open file %s", and the package stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/package/package_options.h"
#include "engine/package/saver_comm.h"
#include "engine/system/elevation.h"

namespace pavonix {

enum class ConfigRadio {
  Normalize,
  Randomize,
  SoundOn,
  SoundOff,
  MonitorsEach,
  MonitorsSame,
  MonitorsPrimary,
  ContinueOn,
  ContinueOff,
  MotionOff,
  MotionGentle,
};
constexpr ConfigRadio kConfigRadios[] = {ConfigRadio::Normalize,      ConfigRadio::Randomize,    ConfigRadio::SoundOn,
                                         ConfigRadio::SoundOff,       ConfigRadio::MonitorsEach, ConfigRadio::MonitorsSame,
                                         ConfigRadio::MonitorsPrimary, ConfigRadio::ContinueOn,  ConfigRadio::ContinueOff,
                                         ConfigRadio::MotionOff,      ConfigRadio::MotionGentle};

// The radio buttons that form one choice with radio (itself included).
std::vector<ConfigRadio> RadioGroupOf(ConfigRadio radio);

// The component names that rbNormalizeClick tells its senders apart by.
std::string_view RadioName(ConfigRadio radio);

// Who owns a window that the shell opens for a link.
enum class ShellOwner { None, Desktop };

class SaverConfigView {
 public:
  virtual ~SaverConfigView() = default;
  virtual void SetSkinActive(bool active) = 0;
  virtual void ShowSettingsTab() = 0;

  virtual std::string IntervalText() = 0;
  // Replaces the edit's text.  The edit reports the change as it reports a
  // typed one, so the form's EDIntervalChange runs before this returns.
  virtual void SetIntervalText(const std::string& text) = 0;

  virtual bool RadioChecked(ConfigRadio radio) = 0;
  // Checks the radio button and clears the others of its group, without
  // reporting a click.
  virtual void CheckRadio(ConfigRadio radio) = 0;
  // Enables or greys the option groups.
  virtual void SetOptionsEnabled(bool enabled) = 0;

  virtual bool ApplyEnabled() = 0;
  virtual void SetApplyEnabled(bool enabled) = 0;

  // Closes and destroys the dialog; as the main window its end ends the program.
  virtual void CloseForm() = 0;

  // Shows or hides the shield on OK and Apply: pressing them asks for
  // administrator rights.
  virtual void SetShield(bool shown) = 0;

  // The shell's execute function; an empty parameters means none.  The outcome
  // is not reported.
  virtual void ExecuteShell(ShellOwner owner, const std::string& operation, const std::string& file,
                            const std::string& parameters) = 0;
};

// What the About tab and the notice under the settings show and open.
struct ConfigTexts {
  static constexpr char kProductName[] = "Pavonix";
  static constexpr char kPlatforms[] = "For Windows 95/98/NT/2000/XP";
  static constexpr char kWebAddress[] = "http://www.example.org/pavonix/";
  static constexpr char kWebLabel[] = "www.example.org/pavonix";
  static constexpr char kMailAddress[] = "support@example.org";
};

// Whether the dialog may write the package itself, and the write through an
// instance of the engine that has administrator rights.
class PackageWriteRights {
 public:
  virtual ~PackageWriteRights() = default;
  virtual Elevation ProcessElevation() = 0;
  // True only when opening the package for writing is refused for lack of
  // rights (not when it is missing, busy or marked read-only).
  virtual bool WriteDenied(const std::string& packagePath) = 0;
  // Starts the engine with administrator rights and the handover of
  // SettingsHandoverArguments for the header's settings, and waits.
  virtual ElevatedRun WriteElevated(const std::string& packagePath, const PackageHeader& header) = 0;

  // A system without User Account Control: the dialog writes as it always has.
  static PackageWriteRights& WithoutElevation();
};

class TSaverConfigForm {
 public:
  // comm: the process's package state; enginePath: the running engine file.
  TSaverConfigForm(SaverConfigView& view, SaverComm& comm, std::string enginePath,
                   PackageWriteRights& rights = PackageWriteRights::WithoutElevation())
      : view_(view), comm_(comm), enginePath_(std::move(enginePath)), rights_(rights) {}

  // Switches the skin on, shows the settings tab, reads the package and fills
  // the controls, and disables Apply; OK and Apply get the shield when the
  // package needs the elevated write.  A package that exists but cannot be read
  // raises "Cannot open file %s" after the skin and the tab; the controls then
  // keep their design values and Apply its design state (disabled).
  void FormCreate();

  // Header -> controls.
  void FillControls();
  // The options the option radios choose.
  PackageOptions ChosenOptions();
  // Controls -> header.
  void ReadSettings();
  // ReadSettings, then the header into the package file.  Only a header that
  // was read from the package is written back: one that was never read would
  // put zeros over the package's counts and effect mask.  With the shield on,
  // or once the package turns out to need it, the elevated instance writes;
  // a declined prompt raises "Cannot open file %s", a short write "Stream
  // write error".
  void SaveSettings();

  // OK and Apply carry the shield.
  bool Shielded() const { return shield_; }

  void OKBtnClick();
  void CancelBtnClick();
  void ApplyBtnClick();
  // The radio buttons; senderName is the one that became checked.
  void rbNormalizeClick(std::string_view senderName);
  void EDIntervalChange();
  void SpBtnIntervalUpClick();
  void SpBtnIntervalDownClick();
  // The links: the web page (Label4, Label6) and the support mail (Label5).
  void Label4Click();
  void Label5Click();
  void Label6Click();

 private:
  void OpenWebPage();
  // Without administrator rights, which the prompt could give, and refused the
  // package for writing.
  bool NeedsElevatedWrite();
  void ShowShield();
  void WriteThroughElevatedInstance();

  SaverConfigView& view_;
  SaverComm& comm_;
  std::string enginePath_;
  PackageWriteRights& rights_;
  bool shield_ = false;
};

}  // namespace pavonix
