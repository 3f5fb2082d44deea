#include "tools/mpftool/program_path.h"

#include <windows.h>

namespace pavonix::mpftool {

// In the ANSI code page, as every other file name the tools handle.
std::string RunningProgramFolder() {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("\\/:");
  if (slash == std::string::npos) return {};
  folder.resize(folder[slash] == ':' ? slash + 1 : slash);
  return folder;
}

}  // namespace pavonix::mpftool
