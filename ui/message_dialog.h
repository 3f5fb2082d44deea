// The standard message dialog, as the portable logic of both programs asks for it:
// a text, a kind that sets the caption and the icon, and a set of buttons.
//
// The Win32 dialog lives in message_dialog_win32.h; unit tests answer through a
// fake that records what was asked.
#pragma once

#include <string>
#include <string_view>

namespace pavonix {

enum class MessageKind {
  Confirmation,  // caption "Confirm", question icon
  Information,   // caption "Information", information icon
  Error,         // caption "Error", error icon
};

enum class MessageButtons {
  YesNo,  // "&Yes" (the default) and "&No" (also Escape and the close box)
  Ok,     // "OK"
};

enum class MessageResult { Yes, No, Ok };

constexpr std::string_view MessageCaption(MessageKind kind) {
  switch (kind) {
    case MessageKind::Confirmation: return "Confirm";
    case MessageKind::Information: return "Information";
    case MessageKind::Error: return "Error";
  }
  return "";
}

class MessageDialogs {
 public:
  virtual ~MessageDialogs() = default;
  // Shows the dialog, centred on the screen, and waits for the answer.
  virtual MessageResult Show(const std::string& text, MessageKind kind, MessageButtons buttons) = 0;
};

}  // namespace pavonix
