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
  if (!CopyScreensaverFiles()) {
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
  WriteUninstallEntry();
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
  system_.OpenProgram(ShellOwner::Application, "rundll32.exe", "desk.cpl,InstallScreenSaver " + FShortScrName,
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

void TMainForm::TakeInstalledShortName() {
  // The alias the file system gave the new file: where short names are off it
  // has none but its long name, and where OceanW~1 was taken it is OceanW~2.
  // The guess stays where the system cannot say.
  const std::string installed = IncludeBackslash(GetSystemDir()) + TrimName(FScreensaverName) + ".scr";
  const std::string shortPath = system_.ShortPath(installed);
  if (!shortPath.empty()) FShortScrName = std::string(NamePart(shortPath, system_.Lead()));
}

std::string TMainForm::IncludeBackslash(const std::string& path) {
  return IncludeTrailingBackslash(path, system_.Lead());
}

bool TMainForm::CopyScreensaverFiles() {
  const std::string trimmed = TrimName(FScreensaverName);
  const std::string systemDir = IncludeBackslash(GetSystemDir());
  const std::string scr = systemDir + trimmed + ".scr";
  const std::string mpf = systemDir + trimmed + ".mpf";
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
  system_.RemoveFile(source);
  return true;
}

void TMainForm::WriteUninstallEntry() {
  // An empty name would make the Uninstall key itself the entry; the sequence
  // refuses such a name before it starts, and this guard keeps it that way.
  if (FScreensaverName.empty()) return;
  const std::unique_ptr<RegistryKeyWriter> key = system_.CreateMachineKey(kUninstallKey + FScreensaverName);
  if (!key) return;
  const std::string trimmed = TrimName(FScreensaverName);
  auto write = [&](const std::string& name, const std::string& value) {
    if (!key->SetString(name, value)) throw EPavonixError("Failed to set data for '" + name + "'");
  };
  write("DisplayName", trimmed + " Screensaver");
  // The path in quotes: the list of installed programs starts the string as it
  // stands, and a name with a blank would otherwise split into two arguments.
  const std::string engine = GetInstalledSystemDir() + "\\" + trimmed + ".scr";
  write("UninstallString", "\"" + engine + "\" /U");
}

void TMainForm::MakeCurrentScreensaver() {
  system_.WriteWinIniString("boot", "SCRNSAVE.EXE", TrimRightName(FScreensaverName) + ".scr");
  system_.WriteIniString("boot", "SCRNSAVE.EXE", GetInstalledSystemDir() + "\\" + FShortScrName, "SYSTEM.INI");
  system_.SetScreensaverActive(true);
}

}  // namespace pavonix
