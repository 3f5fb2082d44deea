/*
 * Gets the running program's folder from GetModuleFileNameW, converts it to UTF-8 and cuts off the
 * file name; file tests go through the wide API.
 */
#include <windows.h>

#include <string>

#include "paths/utf8_names.h"
#include "shared/program_folder.h"

namespace pavonix {

std::string RunningProgramFolder() {
  // A long path may exceed MAX_PATH: the buffer grows until the name fits.
  std::wstring path(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the name was cut short, so only a shorter one is
    // whole.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() > 32768) return {};
    path.resize(path.size() * 2);
  }
  std::string folder = Utf8FromWide(path);
  const size_t slash = folder.find_last_of("\\/:");
  if (slash == std::string::npos) return {};
  // A drive colon stays and a backslash goes: "C:x.exe" gives "C:", while "C:\A\x.exe" gives
  // "C:\A".
  folder.resize(folder[slash] == ':' ? slash + 1 : slash);
  return folder;
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace pavonix
