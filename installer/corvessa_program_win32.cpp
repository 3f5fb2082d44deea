/*
 * Picks between the windowless runs and the installer window from the parsed command line. The
 * elevated part and the silent install run inside a catch-all that turns any exception into
 * kExitUnexpected. The window run sets DPI awareness, the title and the common control classes,
 * builds the application window before the main form it owns, and loops on the form's messages.
 */
#include "installer/corvessa_program_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "engine/system/arguments.h"
#include "installer/application_window_win32.h"
#include "installer/elevated_part.h"
#include "installer/installer_options.h"
#include "installer/main_form_win32.h"
#include "installer/silent_install.h"
#include "shared/exit_codes.h"
#include "ui/dpi_win32.h"
#include "ui/window_win32.h"

namespace pavonix {

int RunCorvessa(Win32InstallerSystem& system) {
  const InstallerOptions options = ParseInstallerArguments(SplitCommandLine(GetCommandLineA()));
  if (options.elevatedPart || options.silent) {
    try {
      return options.elevatedPart ? RunElevatedPart(system, options.resultFile) : RunSilentInstall(system, options);
    } catch (...) {
      return kExitUnexpected;
    }
  }

  ui::MakeProcessDpiAware();
  ui::SetApplicationTitle("Quorvane Installation");
  // Registered before any window that uses a progress bar or standard control is created.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    // Made first because the main form is created with its handle as owner.
    ApplicationWindow application(ui::ApplicationTitle());
    system.SetApplicationWindow(application.Handle());
    MainFormWindow mainForm(system, application.Handle(), options.kind);
    application.SetMainWindow(mainForm.Handle());
    application.Show();
    mainForm.Show();
    return ui::RunMessageLoop(mainForm.Handle());
  } catch (const std::exception& e) {
    ui::ShowErrorBox(e.what());
  } catch (...) {
    ui::ShowErrorBox("Unknown error");
  }
  return 1;
}

}  // namespace pavonix
