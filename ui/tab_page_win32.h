// The pages of a tab control.
//
// A page is a child window of the dialog that lies over the tab control's
// display area (the tab control clips itself against it).  Its controls report
// to it, and it hands every message to the dialog's handler, so that the
// dialog answers its pages' controls as its own.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>

#include "ui/window_win32.h"

namespace pavonix::ui {

class TabPage final : public Window {
 public:
  // Answers a message of the page: true when it was handled, with result.
  using Handler = std::function<bool(HWND page, UINT, WPARAM, LPARAM, LRESULT&)>;

  // Creates the page, hidden, in parent at r (parent's client pixels), with a
  // window class of its own name and the control id.
  void Create(HWND parent, const char* className, int controlId, const RECT& r, Handler handler);

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  Handler handler_;
};

// Adds the tabs to a tab control, in order.
void AddTabs(HWND tabs, std::initializer_list<const char*> captions);

// Selects the tab index and shows its page (pages in the tabs' order), hiding
// the others.
void ShowTabPage(HWND tabs, std::initializer_list<HWND> pages, int index);

}  // namespace pavonix::ui
