#include "shared/short_path_win32.h"

#include <windows.h>

namespace pavonix {

std::string SystemShortPath(const std::string& path) {
  char buffer[MAX_PATH] = {};
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  if (length == 0) return {};
  if (length < sizeof buffer) return std::string(buffer, length);
  // Too long for the buffer: length is the size it needs.
  std::string longer(length, '\0');
  const DWORD again = GetShortPathNameA(path.c_str(), longer.data(), length);
  if (again == 0 || again >= length) return {};
  longer.resize(again);
  return longer;
}

}  // namespace pavonix
