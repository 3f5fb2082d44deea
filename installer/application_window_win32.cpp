#include "installer/application_window_win32.h"

#include "installer/main_form_ids.h"

namespace pavonix {

ApplicationWindow::ApplicationWindow(const std::string& title) {
  ClassSpec windowClass;
  windowClass.name = CORVESSA_APPLICATION_CLASS;
  CreateSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
  // No size, in the middle of the screen: nothing of it is ever seen, but the
  // system's window switcher and taskbar list it under the title.
  spec.x = GetSystemMetrics(SM_CXSCREEN) / 2;
  spec.y = GetSystemMetrics(SM_CYSCREEN) / 2;
  spec.width = 0;
  spec.height = 0;
  spec.text = title;
  Create(windowClass, spec);
}

void ApplicationWindow::Show() { ShowWindow(Handle(), SW_SHOWNOACTIVATE); }

LRESULT ApplicationWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // Clicking the taskbar button activates this window; the user means the
      // installer's window, or the dialog that it is waiting for.
      if (LOWORD(wParam) != WA_INACTIVE && main_ != nullptr && IsWindow(main_)) {
        const HWND popup = GetLastActivePopup(main_);
        SetActiveWindow(popup != nullptr && IsWindowEnabled(popup) ? popup : main_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing from the taskbar closes the main window as its own close
      // button does, unless a dialog is waiting for an answer.
      if (main_ != nullptr && IsWindow(main_) && IsWindowEnabled(main_)) PostMessageA(main_, WM_CLOSE, 0, 0);
      return 0;
    default: break;
  }
  return DefaultProc(message, wParam, lParam);
}

}  // namespace pavonix
