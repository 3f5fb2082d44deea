// The settings dialog's behaviour: three settings of the package header (slide
// order, sound on or off, the interval) shown in controls and written back.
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
#pragma once

#include <string>
#include <string_view>

#include "engine/package/saver_comm.h"

namespace pavonix {

enum class ConfigRadio { Normalize, Randomize, SoundOn, SoundOff };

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
  // Checks the radio button and clears the other one of its pair, without
  // reporting a click.
  virtual void CheckRadio(ConfigRadio radio) = 0;

  virtual bool ApplyEnabled() = 0;
  virtual void SetApplyEnabled(bool enabled) = 0;

  // Closes and destroys the dialog; as the main window its end ends the program.
  virtual void CloseForm() = 0;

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

class TSaverConfigForm {
 public:
  // comm: the process's package state; enginePath: the running engine file.
  TSaverConfigForm(SaverConfigView& view, SaverComm& comm, std::string enginePath)
      : view_(view), comm_(comm), enginePath_(std::move(enginePath)) {}

  // Switches the skin on, shows the settings tab, reads the package and fills
  // the controls, and disables Apply.  A package that exists but cannot be read
  // raises "Cannot open file %s" after the skin and the tab; the controls then
  // keep their design values and Apply its design state (disabled).
  void FormCreate();

  // Header -> controls.
  void FillControls();
  // Controls -> header.
  void ReadSettings();
  // ReadSettings, then the header into the package file.  Only a header that
  // was read from the package is written back: one that was never read would
  // put zeros over the package's counts and effect mask.
  void SaveSettings();

  void OKBtnClick();
  void CancelBtnClick();
  void ApplyBtnClick();
  // The four radio buttons; senderName is the one that became checked.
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

  SaverConfigView& view_;
  SaverComm& comm_;
  std::string enginePath_;
};

}  // namespace pavonix
