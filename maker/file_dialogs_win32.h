// The system's dialogs for choosing files and folders, as the Maker asks them.
// Each returns nothing (an empty list or text) when the user cancels.  Names
// are UTF-8, in any language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pavonix::maker {

// Pictures (.jpg, .jpeg, .png, .heic, .heif, .avif, .webp), several at once.
std::vector<std::string> AskForPictures(HWND owner);
// Sound files (.mp3, .wav, .mid, .rmi), several at once.
std::vector<std::string> AskForMusic(HWND owner);
// A package to open.
std::string AskForPackageToOpen(HWND owner);
// Where to save the package; suggested is the name offered first.
std::string AskWhereToSavePackage(HWND owner, const std::string& suggested);
// A folder, with a line of explanation above the tree.
std::string AskForFolder(HWND owner, const std::string& explanation);

}  // namespace pavonix::maker
