/*
 * Runs the install with a NoInstallerView behind the window model, so TMainForm's steps run with
 * no window, and maps each outcome to an exit code. The checks that change nothing (command line,
 * setup.inf, name, sources) come first; then the files and uninstall entry are written, directly
 * or through the elevated part; then the shortcuts; and last the screensaver is made current.
 */
#include "installer/silent_install.h"

#include "installer/main_form.h"
#include "installer/no_view.h"
#include "installer/setup_info.h"
#include "shared/exit_codes.h"

namespace pavonix {

int RunSilentInstall(InstallerSystem& system, const InstallerOptions& options) {
  if (options.badCommandLine) return kExitBadCommandLine;
  NoInstallerView view;
  TMainForm form(system, view);
  try {
    // A false return and a thrown error both count as having no usable setup.inf.
    if (!form.ReadInstallInformation()) return kExitNoSetupInf;
  } catch (const EPavonixError&) {
    return kExitNoSetupInf;
  }
  if (CheckScreensaverName(form.FScreensaverName, system.Lead()) != NameProblem::None) return kExitBadName;
  form.FInstallKind = options.kind.value_or(form.DefaultInstallKind());
  // The sources are copied, not moved, so the installer folder stays as it was.
  form.FKeepSources = true;
  if (!form.SourcesPresent()) return kExitMissingFiles;
  try {
    if (form.NeedsElevatedPart()) {
      switch (form.RunElevatedPart()) {
        case ElevatedPartOutcome::Done: break;
        case ElevatedPartOutcome::MissingFiles: return kExitMissingFiles;
        case ElevatedPartOutcome::Declined: return kExitNoRights;
      }
    } else {
      if (!form.CopyScreensaverFiles()) return kExitMissingFiles;
      if (!form.WriteUninstallEntry()) return kExitEntryFailed;
    }
    form.TakeInstalledShortName();
    if (!form.CreateStartMenuShortcuts()) return kExitEntryFailed;
  } catch (const EElevatedPartFailed& e) {
    return e.ExitCode();
  } catch (const ERegistryWriteError&) {
    return kExitEntryFailed;
  } catch (const EPavonixError&) {
    return kExitCopyFailed;
  }
  // Reached only after every step succeeded; its result does not change the exit code.
  form.MakeCurrentScreensaver();
  return kExitOk;
}

}  // namespace pavonix
