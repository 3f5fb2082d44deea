// Entry point of pavonix-maker.exe: the Maker's window, opened with the files,
// folders and packages of the command line (which is also how "Send to" and
// dropping files on the program's icon hand them over), and the message loop
// until the window closes.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <clocale>
#include <exception>
#include <string>
#include <vector>

#include "engine/system/arguments.h"
#include "maker/main_window_win32.h"
#include "ui/dpi_win32.h"
#include "ui/window_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace pavonix;
  ui::MakeProcessDpiAware();
  ui::SetApplicationTitle("Pavonix Maker");
  // File names arrive in the ANSI code page; the C++ library's file system
  // calls must read them in the same one.
  std::setlocale(LC_CTYPE, "");
  // The folder chooser needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int exitCode = 1;
  try {
    std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
    if (!arguments.empty()) arguments.erase(arguments.begin());
    maker::MakerWindow window(std::move(arguments));
    window.Show();
    exitCode = ui::RunMessageLoop(window.Handle(), window.Accelerators());
  } catch (const std::exception& e) {
    ui::ShowErrorBox(e.what());
  } catch (...) {
    ui::ShowErrorBox("Unknown error");
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
