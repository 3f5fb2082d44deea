// The installer's application window: an owner for the main window that carries
// the program's title on the taskbar.
//
// The taskbar names a program after the caption of its unowned window, and the
// installer's caption names the screensaver (" Quorvane installer [...]").  So
// the main window is owned by this window, which has no size, shows nothing
// itself, and whose text is the program's title, "Quorvane Installation": its
// taskbar button is the program's.  Activating or closing that button is
// handed on to the main window.
#pragma once

#include <windows.h>

#include <string>

#include "ui/window_win32.h"

namespace pavonix {

class ApplicationWindow final : public ui::Window {
 public:
  explicit ApplicationWindow(const std::string& title);

  // The window that activation and closing are handed to.
  void SetMainWindow(HWND main) { main_ = main; }
  // Makes the taskbar button appear.
  void Show();

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND main_ = nullptr;
};

}  // namespace pavonix
