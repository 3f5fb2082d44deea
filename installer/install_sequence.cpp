// The install sequence behind the Install button: the engine and the package go
// into the system folder under the screensaver's name, the uninstall entry is
// written, the screensaver becomes the current one, and the installer removes
// itself.  The pauses are part of the show the user sees: one second per step of
// the progress bar, whatever the work took.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/package/errors.h"
#include "installer/main_form.h"
#include "installer/setup_info.h"

namespace pavonix {
namespace {

constexpr size_t kCopyChunk = 61440;

// Copies the whole of in into out, in one pass.
void CopyStream(FileHandle& in, FileHandle& out) {
  int64_t left = in.Size();
  if (left < 0) throw EReadError();
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(left, kCopyChunk)));
  while (left > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kCopyChunk));
    if (in.Read(buffer.data(), n) != n) throw EReadError();
    if (out.Write(buffer.data(), n) != n) throw EWriteError();
    left -= static_cast<int64_t>(n);
  }
}

}  // namespace

void TMainForm::BtnStartClick() {
  if (!NameCanBeInstalled()) return;

  // The part that needs administrator rights comes first, before anything is
  // shown: a declined prompt leaves the window as it was.
  const bool elevated = NeedsElevatedPart();
  bool elevatedPartDone = false;
  if (elevated && SourcesPresent()) {
    switch (RunElevatedPart()) {
      case ElevatedPartOutcome::Declined:
        system_.Dialogs().Show(kNeedsRightsText, MessageKind::Error, MessageButtons::Ok);
        return;
      case ElevatedPartOutcome::MissingFiles: break;
      case ElevatedPartOutcome::Done:
        elevatedPartDone = true;
        // The other instance copied; the files leave the installer folder as
        // a move would take them.
        if (!FKeepSources) {
          system_.RemoveFile(IncludeBackslash(FInstallDir) + "pavonix.exe");
          system_.RemoveFile(IncludeBackslash(FInstallDir) + "pavonix.mpf");
        }
        break;
    }
  }

  view_.SetMemoLeft(InstallerMemo::MemoSetup, kMemoLeft);
  view_.SetMemoLeft(InstallerMemo::MemoInstall, kOutOfSight);
  // A second run after a failed one starts the bar afresh; the log keeps the
  // earlier attempt above the new one.
  view_.SetProgress(0);
  const std::string trimmed = TrimName(FScreensaverName);
  Log("Installing " + trimmed + " screensaver start!!!");
  Log("");
  StepProgress(1, 10);
  Log("     Unpacking screensaver...");
  Log("");
  if (!(elevated ? elevatedPartDone : CopyScreensaverFiles())) {
    system_.Dialogs().Show(trimmed + " screensaver installation failed!!!", MessageKind::Error, MessageButtons::Ok);
    BtnCancelClick();
    return;
  }
  TakeInstalledShortName();
  StepProgress(1, 20);
  Log("     Unpacking resources...");
  StepProgress(1, 20);
  Log("");
  Log("     Installing screensaver on PC...");
  Log("");
  if (!elevated) WriteUninstallEntry();
  CreateStartMenuShortcuts();
  StepProgress(1, 15);
  MakeCurrentScreensaver();
  Log("     Finishing install screensaver...");
  Log("");
  StepProgress(1, 15);
  Log("Screensaver installation completed!!!");
  Log("");
  StepProgress(1, 20);
  system_.Dialogs().Show(trimmed + " screensaver installation completed!!!", MessageKind::Information,
                         MessageButtons::Ok);
  // The system's own way to a screensaver's settings: the file alone for one in
  // the system folder, which the system finds there; its whole path otherwise.
  const std::string scr = FInstallKind == InstallKind::ForEveryone ? FShortScrName : StartPath();
  system_.OpenProgram(ShellOwner::Application, "rundll32.exe", "desk.cpl,InstallScreenSaver " + scr,
                      ShowCommand::Show);
  BtnCancelClick();
}

bool TMainForm::NameCanBeInstalled() {
  switch (CheckScreensaverName(FScreensaverName, system_.Lead())) {
    case NameProblem::None: return true;
    case NameProblem::Empty:
      system_.Dialogs().Show("The install information file names no screensaver!!!", MessageKind::Error,
                             MessageButtons::Ok);
      return false;
    case NameProblem::NotAFileName:
      system_.Dialogs().Show("\"" + FScreensaverName + "\" cannot be the name of a screensaver file!!!",
                             MessageKind::Error, MessageButtons::Ok);
      return false;
    case NameProblem::HoldsADot:
      system_.Dialogs().Show("\"" + FScreensaverName +
                                 "\" cannot be the name of a screensaver file: the name holds a dot!!!",
                             MessageKind::Error, MessageButtons::Ok);
      return false;
  }
  return false;
}

void TMainForm::StepProgress(int seconds, uint16_t amount) {
  for (int i = 0; i < 5; ++i) {
    view_.SetProgress(view_.Progress() + amount / 5);
    system_.Pause(seconds * 1000 / 5);
  }
}

std::string TMainForm::GetSystemDir() { return system_.SystemDirectory(); }

std::string TMainForm::GetInstalledSystemDir() { return system_.InstalledSystemDirectory(); }

std::string TMainForm::TargetFolder() {
  if (FInstallKind == InstallKind::ForEveryone) return GetSystemDir();
  const std::string localAppData = system_.LocalAppDataFolder();
  // Without it the folder would hang off the current drive's root.
  if (localAppData.empty()) throw EPavonixError("Cannot find your local application data folder");
  return PerUserInstallFolder(localAppData, TrimName(FScreensaverName), system_.Lead());
}

std::string TMainForm::RecordedFolder() {
  return FInstallKind == InstallKind::ForEveryone ? GetInstalledSystemDir() : TargetFolder();
}

std::string TMainForm::InstalledEnginePath() { return RecordedFolder() + "\\" + TrimName(FScreensaverName) + ".scr"; }

std::string TMainForm::StartPath() {
  // For everyone: the folder where 64-bit programs find the file, with the
  // file's short name.  For this user: the whole short path, as the user's
  // folder may hold blanks too.
  if (FInstallKind == InstallKind::ForEveryone) return RecordedFolder() + "\\" + FShortScrName;
  const std::string engine = InstalledEnginePath();
  const std::string shortPath = system_.ShortPath(engine);
  return shortPath.empty() ? engine : shortPath;
}

bool TMainForm::NeedsElevatedPart() {
  return FInstallKind == InstallKind::ForEveryone && system_.Rights() != AdministratorRights::Held;
}

void TMainForm::TakeInstalledShortName() {
  // The alias the file system gave the new file: where short names are off it
  // has none but its long name, and where OceanW~1 was taken it is OceanW~2.
  // The guess stays where the system cannot say.
  const std::string installed = IncludeBackslash(TargetFolder()) + TrimName(FScreensaverName) + ".scr";
  const std::string shortPath = system_.ShortPath(installed);
  if (!shortPath.empty()) FShortScrName = std::string(NamePart(shortPath, system_.Lead()));
}

std::string TMainForm::IncludeBackslash(const std::string& path) {
  return IncludeTrailingBackslash(path, system_.Lead());
}

bool TMainForm::SourcesPresent() {
  const std::string installDir = IncludeBackslash(FInstallDir);
  return system_.Files().Exists(installDir + "pavonix.exe") && system_.Files().Exists(installDir + "pavonix.mpf");
}

bool TMainForm::CopyScreensaverFiles() {
  // A missing file is found before anything changes: an earlier install of
  // the same name stays whole, and no engine goes in without its package.
  if (!SourcesPresent()) return false;
  const std::string trimmed = TrimName(FScreensaverName);
  const std::string target = TargetFolder();
  // A per-user folder may not be there yet; one that is keeps whatever else it
  // holds.
  if (FInstallKind == InstallKind::OnlyForMe && !system_.CreateFolder(target)) throw EFCreateError(target);
  const std::string folder = IncludeBackslash(target);
  const std::string scr = folder + trimmed + ".scr";
  const std::string mpf = folder + trimmed + ".mpf";
  FileAccess& files = system_.Files();
  if (files.Exists(scr)) system_.RemoveFile(scr);
  if (files.Exists(mpf)) system_.RemoveFile(mpf);

  const std::string installDir = IncludeBackslash(FInstallDir);
  if (!MoveInstallFile(installDir + "pavonix.exe", scr)) return false;
  return MoveInstallFile(installDir + "pavonix.mpf", mpf);
}

bool TMainForm::MoveInstallFile(const std::string& source, const std::string& target) {
  FileAccess& files = system_.Files();
  if (!files.Exists(source)) return false;
  {
    const std::unique_ptr<FileHandle> in = files.OpenRead(source, FileShare::None);
    if (!in) throw EFOpenError(source);
    std::unique_ptr<FileHandle> out = files.Create(target);
    if (!out) throw EFCreateError(target);
    try {
      CopyStream(*in, *out);
    } catch (...) {
      // A half-written engine in the system folder would be offered as a
      // screensaver; the source is still there for the next try.
      out.reset();
      system_.RemoveFile(target);
      throw;
    }
  }
  if (!FKeepSources) system_.RemoveFile(source);
  return true;
}

bool TMainForm::WriteUninstallEntry() {
  // An empty name would make the Uninstall key itself the entry; the sequence
  // refuses such a name before it starts, and this guard keeps it that way.
  if (FScreensaverName.empty()) return false;
  const RegistryRoot root =
      FInstallKind == InstallKind::ForEveryone ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
  const std::unique_ptr<RegistryKeyWriter> key = system_.CreateKey(root, kUninstallKey + FScreensaverName);
  if (!key) return false;
  // The engine's path in quotes: the list of installed programs starts the
  // string as it stands, and a name with a blank would otherwise split into
  // two arguments.
  for (const RegistryString& value : UninstallEntryValues(TrimName(FScreensaverName), InstalledEnginePath())) {
    if (!key->SetString(value.name, value.value)) throw ERegistryWriteError(value.name);
  }
  return true;
}

bool TMainForm::CreateStartMenuShortcuts() {
  if (FInstallKind != InstallKind::OnlyForMe) return true;
  const std::string trimmed = TrimName(FScreensaverName);
  return system_.CreateShortcuts(StartMenuFolderName(trimmed), StartMenuShortcuts(trimmed), InstalledEnginePath());
}

void TMainForm::MakeCurrentScreensaver() {
  pavonix::MakeCurrentScreensaver(system_, TrimRightName(FScreensaverName) + ".scr", StartPath());
}

}  // namespace pavonix
