#include "maker/file_dialogs_win32.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

#include "authoring/file_work.h"
#include "paths/utf8_names.h"

namespace pavonix::maker {
namespace {

// A generous buffer: hundreds of photos chosen at once.
constexpr size_t kManyNames = 256 * 1024;
// Room for one long path.
constexpr size_t kOneName = 32 * 1024;

// The names of a multiple choice: the folder, then each name after a zero, or
// one whole path.
std::vector<std::string> ChosenFiles(const std::vector<wchar_t>& buffer) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
    const std::wstring part(&buffer[at]);
    parts.push_back(Utf8FromWide(part));
    at += part.size() + 1;
  }
  if (parts.size() <= 1) return parts;
  std::vector<std::string> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(authoring::InFolder(parts[0], parts[i]));
  return files;
}

// The filter's pairs of text and patterns, each ended by a zero, and a zero at
// the end: the literals below carry their own zeros, so their length is given.
template <size_t N>
std::wstring Filter(const wchar_t (&pairs)[N]) {
  return std::wstring(pairs, N - 1);
}

std::vector<std::string> AskForFiles(HWND owner, const wchar_t* title, const std::wstring& filter) {
  std::vector<wchar_t> buffer(kManyNames, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return {};
  return ChosenFiles(buffer);
}

}  // namespace

std::vector<std::string> AskForPictures(HWND owner) {
  return AskForFiles(owner, L"Add pictures",
                     Filter(L"Pictures (*.jpg, *.jpeg, *.png, *.heic, *.heif, *.avif, *.webp)\0"
                            L"*.jpg;*.jpeg;*.png;*.heic;*.heif;*.avif;*.webp\0All files (*.*)\0*.*\0"));
}

std::vector<std::string> AskForMusic(HWND owner) {
  return AskForFiles(owner, L"Add music",
                     Filter(L"Music (*.mp3, *.wav, *.mid, *.rmi)\0*.mp3;*.wav;*.mid;*.rmi\0All files (*.*)\0*.*\0"));
}

std::string AskForPackageToOpen(HWND owner) {
  std::vector<wchar_t> buffer(kOneName, L'\0');
  const std::wstring filter = Filter(L"Screensaver packages (*.mpf)\0*.mpf\0All files (*.*)\0*.*\0");
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = L"Open package";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return GetOpenFileNameW(&ofn) ? Utf8FromWide(buffer.data()) : std::string();
}

std::string AskWhereToSavePackage(HWND owner, const std::string& suggested) {
  std::vector<wchar_t> buffer(kOneName, L'\0');
  const std::wstring offered = WideFromUtf8(suggested);
  offered.copy(buffer.data(), std::min(offered.size(), buffer.size() - 1));
  const std::wstring filter = Filter(L"Screensaver packages (*.mpf)\0*.mpf\0");
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = L"Save package";
  ofn.lpstrDefExt = L"mpf";
  // The Maker writes through a file of its own and says itself what went wrong.
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOTESTFILECREATE;
  return GetSaveFileNameW(&ofn) ? Utf8FromWide(buffer.data()) : std::string();
}

std::string AskForFolder(HWND owner, const std::string& explanation) {
  wchar_t name[MAX_PATH] = {};
  const std::wstring title = WideFromUtf8(explanation);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.pszDisplayName = name;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
  if (chosen == nullptr) return {};
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  return ok ? Utf8FromWide(path) : std::string();
}

}  // namespace pavonix::maker
