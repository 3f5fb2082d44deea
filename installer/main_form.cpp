/*
 * Implements TMainForm's start and closing handlers. FormCreate reads setup.inf beside the
 * installer, fills the view from it and picks the kind of install. The cancel, timer and label
 * handlers close the window, schedule the self-delete or open the maker's page. All system work
 * goes through InstallerSystem and all display goes through InstallerView.
 */
#include "installer/main_form.h"

#include "engine/package/errors.h"
#include "installer/setup_info.h"

namespace pavonix {

void TMainForm::FormCreate(std::optional<InstallKind> kind) {
  view_.ActivateSkin();
  if (!ReadInstallInformation()) {
    system_.Dialogs().Show("Cannot find install information file", MessageKind::Error, MessageButtons::Ok);
    // The early return leaves the caption, title and kind unset; the timer's first tick closes the
    // window.
    view_.SetCloseTimer(true);
    return;
  }
  FileAccess& files = system_.Files();
  const std::string installText = FInstallDir + "Install.txt";
  // Install.txt is optional; its line ends are converted for the edit control.
  if (files.Exists(installText)) view_.SetInstallText(WithEditLineEnds(ReadWholeFile(installText)));
  // The log memo starts out of sight, which leaves the install text in the place the two share.
  view_.SetMemoLeft(InstallerMemo::MemoSetup, kOutOfSight);
  view_.ClearLog();
  view_.SetCaption(" Quorvane installer [" + FScreensaverName + "]");
  view_.SetTitle(FScreensaverName + " screensaver");
  // A kind from the command line wins over the rights-based default.
  FInstallKind = kind.value_or(DefaultInstallKind());
  view_.ShowInstallKind(FInstallKind, NeedsElevatedPart());
}

bool TMainForm::ReadInstallInformation() {
  // The file names below are appended directly to FInstallDir, so it keeps FolderPart's form of
  // the folder.
  FInstallDir = std::string(FolderPart(system_.ProgramPath(), system_.Lead()));
  FileAccess& files = system_.Files();
  const std::string setupInfo = FInstallDir + "setup.inf";
  if (!files.Exists(setupInfo)) return false;
  // Only the first line matters, so only as much of the file as that line takes
  // is read.
  {
    // A missing file was ruled out above, so a failed open here raises EFOpenError instead of
    // returning false.
    const std::unique_ptr<FileHandle> file = files.OpenRead(setupInfo, FileShare::ReadWrite);
    if (!file) throw EFOpenError(setupInfo);
    FScreensaverName = ScreensaverNameFromLine(ReadFirstLine(*file));
  }
  FShortScrName = ShortScreensaverFileName(FScreensaverName);
  return true;
}

InstallKind TMainForm::DefaultInstallKind() {
  // Both Held and ByPrompt default to everyone, since the prompt can give the rights.
  return system_.Rights() == AdministratorRights::None ? InstallKind::OnlyForMe : InstallKind::ForEveryone;
}

void TMainForm::InstallKindClick(InstallKind kind) {
  FInstallKind = kind;
  view_.ShowInstallKind(FInstallKind, NeedsElevatedPart());
}

std::string TMainForm::ReadWholeFile(const std::string& path) {
  const std::unique_ptr<FileHandle> file = system_.Files().OpenRead(path, FileShare::ReadWrite);
  if (!file) throw EFOpenError(path);
  std::string text;
  char chunk[65536];
  size_t got;
  while ((got = file->Read(chunk, sizeof chunk)) > 0) text.append(chunk, got);
  return text;
}

void TMainForm::BtnCancelClick() {
  ScheduleSelfDelete();
  view_.Close();
}

void TMainForm::ScheduleSelfDelete() {
  // The result of removing setup.inf is ignored; the batch then removes the installer program
  // itself.
  system_.RemoveFile(FInstallDir + "setup.inf");
  system_.StartDeleteBatch(system_.ProgramPath(), FInstallDir + "TimeDel.bat");
}

void TMainForm::CloseTimerTimer() {
  // The timer is stopped first, so that a second tick does not close the window again.
  view_.SetCloseTimer(false);
  view_.Close();
}

void TMainForm::lblbyartClick() {
  system_.OpenProgram(ShellOwner::Desktop, "IEXPLORE.EXE", kMakerPage, ShowCommand::ShowNormal);
}

}  // namespace pavonix
