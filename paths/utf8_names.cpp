/*
 * Opens a file by a UTF-8 name: on Windows through _wfopen with the name widened, elsewhere by
 * fopen unchanged.
 */
#include "paths/utf8_names.h"

#include <cstring>

namespace pavonix {

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(WideFromUtf8(path).c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace pavonix
