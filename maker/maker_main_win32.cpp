// Entry point of pavonix-maker.exe: the Maker's window, opened with the files,
// folders and packages of the command line (which is also how "Send to" and
// dropping files on the program's icon hand them over), and the message loop
// until the window closes.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <string>
#include <vector>

#include "engine/system/arguments.h"
#include "maker/main_window_win32.h"
#include "paths/utf8_names.h"
#include "ui/dpi_win32.h"
#include "ui/text_win32.h"
#include "ui/window_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace pavonix;
  ui::MakeProcessDpiAware();
  ui::SetApplicationTitle("Pavonix Maker");
  // Names in any language: the Maker keeps its texts in UTF-8 and hands them
  // to Windows' wide functions (paths/utf8_names.h).
  ui::UseUtf8Text();
  // The folder chooser needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int exitCode = 1;
  try {
    std::vector<std::string> arguments = SplitCommandLine(Utf8FromWide(GetCommandLineW()));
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
