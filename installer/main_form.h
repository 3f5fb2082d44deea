// The installer window's behaviour: its start, every way it closes, and the
// install sequence behind the Install button.
//
// The install goes one of two ways (shared/install_layout.h), chosen in the
// window: for everyone on this PC (the system folder and HKEY_LOCAL_MACHINE) or
// only for this user (a folder of the user's own, HKEY_CURRENT_USER and
// Start-menu shortcuts).  A process without administrator rights does the part
// for everyone that needs them in a second instance of the installer, started
// with the "runas" prompt (elevated_part.h); everything that belongs to the user
// (the current screensaver) it does itself, so that it lands in the profile of
// the user who started the installer, whoever typed the password.
//
// TMainForm holds the rules; the Win32 window (main_form_win32) creates the
// controls, turns messages into these handlers and shows what the model asks of
// it through InstallerView.  The system comes through InstallerSystem, so every
// path runs in the unit tests with stand-ins for both.
//
// Threads: everything runs on the window's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/package/errors.h"
#include "installer/installer_system.h"

namespace pavonix {

// The two text boxes that share one place in the window; the model moves one of
// them out of sight.
enum class InstallerMemo { MemoInstall, MemoSetup };

// What the window model asks of its window.
class InstallerView {
 public:
  virtual ~InstallerView() = default;
  virtual void ActivateSkin() = 0;
  virtual void SetCaption(const std::string& text) = 0;
  // The title label, DRLblScreensaverTitle.
  virtual void SetTitle(const std::string& text) = 0;
  // MemoInstall's text, with CR LF line ends.
  virtual void SetInstallText(const std::string& text) = 0;
  // A memo's left edge in pixels at 96 DPI.
  virtual void SetMemoLeft(InstallerMemo memo, int left96) = 0;
  // The progress log, MemoSetup.
  virtual void ClearLog() = 0;
  virtual void AppendLog(const std::string& line) = 0;
  // The progress bar, ProgressSetup: 0 to 100; positions beyond are clamped.
  virtual int Progress() = 0;
  virtual void SetProgress(int position) = 0;
  // CloseTimer: one tick 10 ms after it is switched on, then every 10 ms.
  virtual void SetCloseTimer(bool enabled) = 0;
  // The two choices of the kind of install; shield: the choice for everyone
  // will ask for administrator rights (the Install button shows the shield).
  virtual void ShowInstallKind(InstallKind kind, bool shield) = 0;
  // Closes the window; the program ends with it.
  virtual void Close() = 0;
};

// A value of the uninstall entry that the registry refused: "Failed to set data
// for '%s'".
class ERegistryWriteError : public EPavonixError {
 public:
  explicit ERegistryWriteError(const std::string& valueName)
      : EPavonixError("Failed to set data for '" + valueName + "'") {}
};

// The instance with administrator rights failed: its message and exit code.
class EElevatedPartFailed : public EPavonixError {
 public:
  EElevatedPartFailed(int exitCode, const std::string& message) : EPavonixError(message), exitCode_(exitCode) {}
  int ExitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

// How the part for everyone went in the instance with administrator rights.
enum class ElevatedPartOutcome {
  Done,          // the files are in place and the entry written
  MissingFiles,  // pavonix.exe or pavonix.mpf was missing; nothing was changed
  Declined,      // the rights were not given; nothing was changed
};

class TMainForm {
 public:
  static constexpr int kMemoLeft = 184;
  static constexpr int kOutOfSight = -1000;
  // The maker's web page, opened by the "by ..." label.
  static constexpr const char* kMakerPage = "http://www.example.org/quorvane/";

  TMainForm(InstallerSystem& system, InstallerView& view) : system_(system), view_(view) {}
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Reads the install information.  Without setup.inf the error dialog comes
  // and the window closes itself through CloseTimer, deleting nothing.
  // kind: the kind the command line chose; otherwise the default.
  void FormCreate(std::optional<InstallKind> kind = std::nullopt);
  // One of the two choices was clicked.
  void InstallKindClick(InstallKind kind);
  // The install sequence; see install_sequence.cpp.
  void BtnStartClick();
  // Removes setup.inf and, through the self-delete batch, the installer itself;
  // then closes.  The title bar's close button deletes nothing.
  void BtnCancelClick();
  void CloseTimerTimer();
  void lblbyartClick();

  // Sets FInstallDir, FScreensaverName and FShortScrName from setup.inf; false,
  // changing nothing else, when there is none.
  bool ReadInstallInformation();
  // For everyone when the user can have administrator rights, else only for
  // this user.
  InstallKind DefaultInstallKind();

  // The steps of the install sequence.
  void StepProgress(int seconds, uint16_t amount);
  // Both files beside the installer: without one, nothing is copied or deleted.
  bool SourcesPresent();
  bool CopyScreensaverFiles();
  // Copies source to target, then deletes source unless FKeepSources.
  bool MoveInstallFile(const std::string& source, const std::string& target);
  // The system folder the files are copied into, and the one that names them
  // wherever the install records their path (they differ under WOW64).
  std::string GetSystemDir();
  std::string GetInstalledSystemDir();
  // Sets FShortScrName to the installed engine's short file name as the system
  // made it, where it gives one.
  void TakeInstalledShortName();
  std::string IncludeBackslash(const std::string& path);
  // False when the key cannot be opened or created; raises ERegistryWriteError
  // when a value cannot be written.
  bool WriteUninstallEntry();
  // The Start-menu folder of a per-user install; true where there is none to make.
  bool CreateStartMenuShortcuts();
  void MakeCurrentScreensaver();
  void ScheduleSelfDelete();

  // Where this kind of install copies the files, and the folder that names
  // them wherever the install records a path (they differ for a 32-bit
  // installer on 64-bit Windows, which copies into a redirected system folder).
  std::string TargetFolder();
  std::string RecordedFolder();
  // The installed engine's full path as recorded, and the path the system
  // starts it by.
  std::string InstalledEnginePath();
  std::string StartPath();
  // Whether the part for everyone needs a second instance with administrator
  // rights.
  bool NeedsElevatedPart();
  // Runs the part for everyone in that instance and waits for it.  Raises
  // EPavonixError with the instance's message for any other failure.
  ElevatedPartOutcome RunElevatedPart();

  std::string FInstallDir;
  std::string FScreensaverName;
  std::string FShortScrName;
  InstallKind FInstallKind = InstallKind::ForEveryone;
  // Copies leave the files in the installer folder: an unattended install
  // from a shared folder installs on the next PC too.
  bool FKeepSources = false;

 private:
  // False, after telling the user, when the name cannot be installed.
  bool NameCanBeInstalled();
  void Log(const std::string& line) { view_.AppendLog(line); }
  std::string ReadWholeFile(const std::string& path);

  InstallerSystem& system_;
  InstallerView& view_;
};

// Where the uninstall entries live, below HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
inline constexpr const char* kUninstallKey = kUninstallEntriesKey;

// The message when the rights for an install for everyone were declined.
inline constexpr char kNeedsRightsText[] =
    "Installing for everyone on this PC needs administrator rights, and they were not given. Nothing was "
    "installed.\r\n\r\nChoose \"Only for me\" to install the screensaver for yourself without them.";

}  // namespace pavonix
