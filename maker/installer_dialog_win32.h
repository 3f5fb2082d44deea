// The Maker's question before it makes an installer: the screensaver's name,
// by the rules mpftool bundle and the installer share, and the folder to put
// the installer in, which must be new or empty.  Both are checked before the
// dialog closes, and the user is told what is wrong.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/skin_win32.h"

namespace pavonix::maker {

struct InstallerChoice {
  std::string name;    // trimmed, as setup.inf will carry it
  std::string folder;  // a full path; missing or empty
};

// Runs the dialog, modal to owner; nothing when the user cancels.
std::optional<InstallerChoice> AskForInstaller(HWND owner, ui::SkinData& skin, const std::string& suggestedName,
                                               const std::string& suggestedFolder);

}  // namespace pavonix::maker
