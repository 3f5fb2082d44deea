/*
 * Builds the parameters that start the second, elevated installer instance, does that instance's
 * work, and lets the first instance start it and read back the result. The elevated side reads the
 * install information, checks the name and forces an install for everyone that keeps the sources.
 * It then copies the files and writes the uninstall entry, and each failure maps to an exit code.
 * A failure's message goes to the result file only when UsableResultFile accepts that file. The
 * starting side names a new temporary file, runs the instance, reads and removes the file, and
 * turns the exit code into an outcome or an EElevatedPartFailed.
 */
#include "installer/elevated_part.h"

#include "engine/system/arguments.h"
#include "installer/installer_options.h"
#include "installer/main_form.h"
#include "installer/no_view.h"
#include "installer/setup_info.h"
#include "shared/exit_codes.h"

namespace pavonix {
namespace {

constexpr char kResultPrefix[] = "corvessa-";
constexpr char kResultExtension[] = ".txt";

void WriteResult(InstallerSystem& system, const std::string& resultFile, const std::string& message) {
  // A name of the wrong shape or a file already there leaves the message unwritten, and the exit
  // code alone tells the failure.
  if (!UsableResultFile(system, resultFile)) return;
  const std::unique_ptr<FileHandle> file = system.Files().Create(resultFile);
  if (file) file->Write(message.data(), message.size());
}

int Failed(InstallerSystem& system, const std::string& resultFile, int code, const std::string& message) {
  WriteResult(system, resultFile, message);
  return code;
}

}  // namespace

std::string ElevatedPartParameters(const std::string& resultFile) {
  return std::string(kElevatedPartSwitch) + " " + QuoteArgument(resultFile);
}

bool UsableResultFile(InstallerSystem& system, const std::string& resultFile) {
  const std::string_view name = NamePart(resultFile, system.Lead());
  // sizeof counts each array's nul, hence the - 2: the name must be longer than the 9 + 4 = 13
  // characters of the prefix and extension, so "corvessa-.txt" by itself is refused.
  return name.size() > sizeof kResultPrefix + sizeof kResultExtension - 2 && name.starts_with(kResultPrefix) &&
         name.ends_with(kResultExtension) && !system.Files().Exists(resultFile);
}

int RunElevatedPart(InstallerSystem& system, const std::string& resultFile) {
  NoInstallerView view;
  TMainForm form(system, view);
  if (!form.ReadInstallInformation()) {
    return Failed(system, resultFile, kExitNoSetupInf, "Cannot find install information file");
  }
  if (CheckScreensaverName(form.FScreensaverName, system.Lead()) != NameProblem::None) {
    return Failed(system, resultFile, kExitBadName,
                  "\"" + form.FScreensaverName + "\" cannot be the name of a screensaver file!!!");
  }
  form.FInstallKind = InstallKind::ForEveryone;
  // The sources stay in the installer folder; after Done, the first instance removes them if its
  // own settings say so.
  form.FKeepSources = true;
  try {
    // A missing source file ends with kExitMissingFiles and writes no message.
    if (!form.CopyScreensaverFiles()) return kExitMissingFiles;
  } catch (const EPavonixError& e) {
    return Failed(system, resultFile, kExitCopyFailed, e.what());
  }
  try {
    if (!form.WriteUninstallEntry()) {
      return Failed(system, resultFile, kExitEntryFailed, "Cannot write the uninstall entry of the screensaver");
    }
  } catch (const EPavonixError& e) {
    return Failed(system, resultFile, kExitEntryFailed, e.what());
  }
  return kExitOk;
}

ElevatedPartOutcome TMainForm::RunElevatedPart() {
  // Named with the prefix that UsableResultFile checks on the elevated side.
  const std::string resultFile = system_.TemporaryFilePath(kResultPrefix);
  const ElevatedRun run = system_.RunElevated(ElevatedPartParameters(resultFile));
  switch (run.outcome) {
    case ElevatedRun::Outcome::Declined: return ElevatedPartOutcome::Declined;
    case ElevatedRun::Outcome::Failed:
      throw EElevatedPartFailed(kExitNoRights,
                                "Cannot start the install for everyone with administrator rights: " + run.error);
    case ElevatedRun::Outcome::Finished: break;
  }
  std::string message;
  // The second instance writes this file only with a failure's message, so it is often absent.
  if (system_.Files().Exists(resultFile)) {
    message = ReadWholeFile(resultFile);
    system_.RemoveFile(resultFile);
  }
  switch (run.exitCode) {
    case kExitOk: return ElevatedPartOutcome::Done;
    case kExitMissingFiles: return ElevatedPartOutcome::MissingFiles;
    // The second instance's kExitNoRights counts as a declined prompt.
    case kExitNoRights: return ElevatedPartOutcome::Declined;
    default: break;
  }
  // Any other code becomes an exception carrying the second instance's message, or just the code
  // when it wrote none.
  throw EElevatedPartFailed(run.exitCode, message.empty() ? "The install for everyone failed with exit code " +
                                                                std::to_string(run.exitCode)
                                                          : message);
}

}  // namespace pavonix
