// The standard message dialog on Windows.
//
// A dialog of our own rather than MessageBox: the question must answer "&No" to
// Escape and to its close box, which MessageBox's Yes/No box does not allow.  It
// is a normal dialog (class #32770): the text is the static control with id
// 0xFFFF and the buttons carry IDYES, IDNO or IDOK, so test drivers and
// accessibility tools read it like any message box.  Fonts and sizes follow the
// system's message font and DPI.
#pragma once

#include <windows.h>

#include <string>

#include "ui/message_dialog.h"

namespace pavonix::ui {

// Shows the dialog, centred on the screen, owned by owner (or the active window
// of this thread when owner is null), and waits for the answer.
MessageResult MessageDlg(const std::string& text, MessageKind kind, MessageButtons buttons, HWND owner = nullptr);

class Win32MessageDialogs final : public MessageDialogs {
 public:
  explicit Win32MessageDialogs(HWND owner = nullptr) : owner_(owner) {}
  MessageResult Show(const std::string& text, MessageKind kind, MessageButtons buttons) override {
    return MessageDlg(text, kind, buttons, owner_);
  }

 private:
  HWND owner_;
};

}  // namespace pavonix::ui
