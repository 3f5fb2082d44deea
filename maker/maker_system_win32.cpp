#include "maker/maker_system_win32.h"

#include <cstdio>

#include "authoring/file_work.h"
#include "paths/utf8_names.h"

namespace pavonix::maker {

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FilesOfFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WideFromUtf8(authoring::InFolder(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string FileDate(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) return {};
  FILETIME local{};
  SYSTEMTIME t{};
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::optional<std::string> ForAnsiPrograms(const std::string& path) {
  if (auto ansi = AnsiFromUtf8(path)) return ansi;
  const std::wstring wide = WideFromUtf8(path);
  const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring alias(length, L'\0');
  alias.resize(GetShortPathNameW(wide.c_str(), alias.data(), length));
  if (alias.empty()) return std::nullopt;
  return AnsiFromUtf8(Utf8FromWide(alias));
}

pictures::PictureSize PrimaryScreenPixels() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmPelsWidth > 0 && mode.dmPelsHeight > 0) {
    return {static_cast<int32_t>(mode.dmPelsWidth), static_cast<int32_t>(mode.dmPelsHeight)};
  }
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WideFromUtf8(authoring::InFolder(path, "*")).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::string child = authoring::InFolder(path, Utf8FromWide(name));
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        const std::wstring wide = WideFromUtf8(child);
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wide.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(WideFromUtf8(path).c_str());
}

WorkFolder::WorkFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  std::string base = Utf8FromWide(temp);
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  for (int n = 0; n < 1000; ++n) {
    path_ = base + "\\Pavonix Maker " + std::to_string(GetCurrentProcessId());
    if (n > 0) {
      path_ += '-';
      path_ += std::to_string(n);
    }
    if (CreateDirectoryW(WideFromUtf8(path_).c_str(), nullptr)) return;
  }
  path_.clear();
}

WorkFolder::~WorkFolder() {
  if (!path_.empty()) RemoveTree(path_);
}

std::string WorkFolder::NewFolder(const std::string& stem) {
  for (;;) {
    const std::string folder = authoring::InFolder(path_, stem + "-" + std::to_string(++next_));
    if (CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
}

}  // namespace pavonix::maker
