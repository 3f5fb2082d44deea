#include <windows.h>

#include "shared/program_folder.h"

namespace pavonix {

std::string RunningProgramFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("\\/:");
  if (slash == std::string::npos) return {};
  folder.resize(folder[slash] == ':' ? slash + 1 : slash);
  return folder;
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace pavonix
