// A label that works as a link: navy, underlined, with the hand cursor, and a
// click handler.  Both dialogs of the system show links to the maker's pages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/controls_win32.h"

namespace pavonix::ui {

class LinkLabel {
 public:
  static constexpr COLORREF kColour = RGB(0, 0, 128);

  LinkLabel() = default;
  LinkLabel(const LinkLabel&) = delete;
  LinkLabel& operator=(const LinkLabel&) = delete;

  // Creates the label at r (96 DPI) in parent, in face and pixel height, bold or
  // not, underlined; onClick runs when it is clicked.
  void Create(Layout& layout, HWND parent, const std::string& text, const Rect96& r, int id, FontSpec font,
              std::function<void()> onClick);

  HWND Handle() const { return hwnd_; }
  // The brush behind the text: the window's own face (the system's button face
  // unless told otherwise, for example by a skin).
  void SetBackground(HBRUSH brush) { background_ = brush; }

  // The parent's WM_CTLCOLORSTATIC and WM_COMMAND, offered before anything else
  // handles them; true when they were this label's.
  bool HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const;

 private:
  HWND hwnd_ = nullptr;
  int id_ = 0;
  HBRUSH background_ = GetSysColorBrush(COLOR_BTNFACE);
  std::function<void()> onClick_;
};

}  // namespace pavonix::ui
