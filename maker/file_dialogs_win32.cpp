#include "maker/file_dialogs_win32.h"

#include <commdlg.h>
#include <shlobj.h>

#include "authoring/file_work.h"

namespace pavonix::maker {
namespace {

// A generous buffer: hundreds of photos chosen at once.
constexpr size_t kManyNames = 256 * 1024;

// The names of a multiple choice: the folder, then each name after a zero, or
// one whole path.
std::vector<std::string> ChosenFiles(const std::vector<char>& buffer) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
    const std::string part(&buffer[at]);
    parts.push_back(part);
    at += part.size() + 1;
  }
  if (parts.size() <= 1) return parts;
  std::vector<std::string> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(authoring::InFolder(parts[0], parts[i]));
  return files;
}

std::vector<std::string> AskForFiles(HWND owner, const char* title, const char* filter) {
  std::vector<char> buffer(kManyNames, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return {};
  return ChosenFiles(buffer);
}

}  // namespace

std::vector<std::string> AskForPictures(HWND owner) {
  return AskForFiles(owner, "Add pictures",
                     "Pictures (*.jpg, *.jpeg, *.png, *.heic, *.heif, *.avif, *.webp)\0"
                     "*.jpg;*.jpeg;*.png;*.heic;*.heif;*.avif;*.webp\0All files (*.*)\0*.*\0");
}

std::vector<std::string> AskForMusic(HWND owner) {
  return AskForFiles(owner, "Add music",
                     "Music (*.mp3, *.wav, *.mid, *.rmi)\0*.mp3;*.wav;*.mid;*.rmi\0All files (*.*)\0*.*\0");
}

std::string AskForPackageToOpen(HWND owner) {
  char buffer[MAX_PATH * 4] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Screensaver packages (*.mpf)\0*.mpf\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrTitle = "Open package";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return GetOpenFileNameA(&ofn) ? std::string(buffer) : std::string();
}

std::string AskWhereToSavePackage(HWND owner, const std::string& suggested) {
  char buffer[MAX_PATH * 4] = {};
  lstrcpynA(buffer, suggested.c_str(), sizeof buffer);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Screensaver packages (*.mpf)\0*.mpf\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrTitle = "Save package";
  ofn.lpstrDefExt = "mpf";
  // The Maker writes through a file of its own and says itself what went wrong.
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOTESTFILECREATE;
  return GetSaveFileNameA(&ofn) ? std::string(buffer) : std::string();
}

std::string AskForFolder(HWND owner, const std::string& explanation) {
  char name[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.hwndOwner = owner;
  bi.pszDisplayName = name;
  bi.lpszTitle = explanation.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&bi);
  if (chosen == nullptr) return {};
  char path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListA(chosen, path);
  CoTaskMemFree(chosen);
  return ok ? std::string(path) : std::string();
}

}  // namespace pavonix::maker
