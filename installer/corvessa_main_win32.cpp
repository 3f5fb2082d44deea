// Entry point of corvessa.exe, the installer: the application window that names
// the program on the taskbar, the installer window as the main window, and the
// message loop until that window closes.
#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "ui/dpi_win32.h"
#include "ui/window_win32.h"
#include "installer/application_window_win32.h"
#include "installer/installer_system_win32.h"
#include "installer/main_form_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace pavonix;
  ui::MakeProcessDpiAware();
  ui::SetApplicationTitle("Quorvane Installation");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    Win32InstallerSystem system;
    ApplicationWindow application(ui::ApplicationTitle());
    system.SetApplicationWindow(application.Handle());
    MainFormWindow mainForm(system, application.Handle());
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
