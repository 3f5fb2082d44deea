/*
 * Reads the running program's folder from the /proc/self/exe link and tests for regular files,
 * giving empty or false on errors instead of throwing.
 */
#include <filesystem>
#include <system_error>

#include "shared/program_folder.h"

namespace pavonix {

std::string RunningProgramFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace pavonix
