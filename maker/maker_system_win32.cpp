/*
 * Carries out the Maker's requests to Windows, turning UTF-8 names into wide ones at each call.
 * WorkFolder ties the rest together: its constructor makes a folder named after this process under
 * the temporary folder, holds an "in use" file open in it, then sweeps the folders other Makers
 * left behind. NewFolder makes numbered subfolders inside it, and the destructor removes the whole
 * tree with RemoveTree.
 */
#include "maker/maker_system_win32.h"

#include <cstdio>

#include "authoring/file_work.h"
#include "paths/utf8_names.h"

namespace pavonix::maker {

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  // A missing path counts as no folder: INVALID_FILE_ATTRIBUTES has the directory bit set, so it
  // must be ruled out first.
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
  // The last write time is in UTC and is moved to local time before being split into fields;
  // either conversion failing gives an empty date.
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::optional<std::string> ForAnsiPrograms(const std::string& path) {
  if (auto ansi = AnsiFromUtf8(path)) return ansi;
  const std::wstring wide = WideFromUtf8(path);
  // The first call gives the length counting the terminating null, the second the length without
  // it, so the resize drops that null. A short name that still holds characters outside the code
  // page gives nothing.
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
  // The current mode of the primary monitor; the screen metrics are the fallback when it cannot be
  // had or reports a zero size.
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
        // Read-only files refuse DeleteFileW, so their attributes are cleared first; failures are
        // not reported, and the folder then stays too.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wide.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(WideFromUtf8(path).c_str());
}

namespace {

constexpr char kWorkPrefix[] = "Pavonix Maker ";
constexpr char kInUse[] = "in use";

// Whether a process of this id runs now.
bool ProcessRuns(DWORD id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  // A process that exists but may not be opened counts as running, so its folder is left alone.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// The work folders that Makers left behind when they did not end cleanly (a
// crash, a kill, a logoff): each Maker holds its folder's "in use" file open,
// and no other process may delete it meanwhile.  A folder without that file is
// judged by the process of the id in its name.
void SweepLeftovers(const std::string& base, const std::string& own) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WideFromUtf8(authoring::InFolder(base, std::string(kWorkPrefix) + "*")).c_str(),
                                       &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> leftovers;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::string name = Utf8FromWide(found.cFileName);
    const std::string folder = authoring::InFolder(base, name);
    if (folder == own) continue;
    // The id lies between the prefix and the first '-', or runs to the end: "Pavonix Maker 4120-2"
    // and "Pavonix Maker 4120" both give "4120".
    const std::string id = name.substr(sizeof kWorkPrefix - 1, name.find('-') - (sizeof kWorkPrefix - 1));
    if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::wstring inUse = WideFromUtf8(authoring::InFolder(folder, kInUse));
    if (GetFileAttributesW(inUse.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // The file is opened without delete sharing, so deleting it succeeds only when no Maker
      // holds it; once deleted, the folder counts as left behind.
      if (!DeleteFileW(inUse.c_str())) continue;  // its Maker holds it: alive
    } else if (ProcessRuns(static_cast<DWORD>(std::stoul(id)))) {
      continue;
    }
    leftovers.push_back(folder);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& folder : leftovers) RemoveTree(folder);
}

}  // namespace

WorkFolder::WorkFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  std::string base = Utf8FromWide(temp);
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  // Names tried: the process id alone, then with "-1" up to "-999" while a folder of that name
  // exists; the base has had its trailing separators trimmed. The sweep runs only once this folder
  // exists, so it can skip it.
  for (int n = 0; n < 1000; ++n) {
    path_ = base + "\\" + kWorkPrefix + std::to_string(GetCurrentProcessId());
    if (n > 0) {
      path_ += '-';
      path_ += std::to_string(n);
    }
    if (CreateDirectoryW(WideFromUtf8(path_).c_str(), nullptr)) {
      // Open for as long as this Maker runs; others may read it, not delete it.
      inUse_ = CreateFileW(WideFromUtf8(authoring::InFolder(path_, kInUse)).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
      SweepLeftovers(base, path_);
      return;
    }
  }
  path_.clear();
}

WorkFolder::~WorkFolder() {
  if (inUse_ != INVALID_HANDLE_VALUE) CloseHandle(inUse_);
  if (!path_.empty()) RemoveTree(path_);
}

std::string WorkFolder::NewFolder(const std::string& stem) {
  for (;;) {
    // next_ only grows, so stem "track" gives "track-1", then "track-2"; an existing name is
    // skipped, any other failure gives an empty name.
    const std::string folder = authoring::InFolder(path_, stem + "-" + std::to_string(++next_));
    if (CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
}

}  // namespace pavonix::maker
