// The installer window's behaviour: its start, every way it closes, and the
// install sequence behind the Install button.
//
// TMainForm holds the rules; the Win32 window (main_form_win32) creates the
// controls, turns messages into these handlers and shows what the model asks of
// it through InstallerView.  The system comes through InstallerSystem, so every
// path runs in the unit tests with stand-ins for both.
//
// Threads: everything runs on the window's thread.
#pragma once

#include <cstdint>
#include <string>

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
  // Closes the window; the program ends with it.
  virtual void Close() = 0;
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
  void FormCreate();
  // The install sequence; see install_sequence.cpp.
  void BtnStartClick();
  // Removes setup.inf and, through the self-delete batch, the installer itself;
  // then closes.  The title bar's close button deletes nothing.
  void BtnCancelClick();
  void CloseTimerTimer();
  void lblbyartClick();

  // The steps of the install sequence.
  void StepProgress(int seconds, uint16_t amount);
  bool CopyScreensaverFiles();
  bool MoveInstallFile(const std::string& source, const std::string& target);
  // The system folder the files are copied into, and the one that names them
  // wherever the install records their path (they differ under WOW64).
  std::string GetSystemDir();
  std::string GetInstalledSystemDir();
  // Sets FShortScrName to the installed engine's short file name as the system
  // made it, where it gives one.
  void TakeInstalledShortName();
  std::string IncludeBackslash(const std::string& path);
  void WriteUninstallEntry();
  void MakeCurrentScreensaver();
  void ScheduleSelfDelete();

  std::string FInstallDir;
  std::string FScreensaverName;
  std::string FShortScrName;

 private:
  // False, after telling the user, when the name cannot be installed.
  bool NameCanBeInstalled();
  void Log(const std::string& line) { view_.AppendLog(line); }
  std::string ReadWholeFile(const std::string& path);

  InstallerSystem& system_;
  InstallerView& view_;
};

// Where the uninstall entries live, below HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

}  // namespace pavonix
