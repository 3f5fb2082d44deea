/*
 * Finds the running program's folder by reading the /proc/self/exe link; any error reading it
 * gives an empty string.
 */
#include "tools/mpftool/program_path.h"

#include <filesystem>
#include <system_error>

namespace pavonix::mpftool {

std::string RunningProgramFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

}  // namespace pavonix::mpftool
