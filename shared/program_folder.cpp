/*
 * Finds a program shipped with the running one: first beside it, then at an optional path relative
 * to its folder, joining names with the system's separator.
 */
#include "shared/program_folder.h"

namespace pavonix {
namespace {

// The name inside the folder; a relative path given with "/" takes the
// system's separator.
std::string InFolder(const std::string& folder, std::string name) {
#ifdef _WIN32
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  // A folder that ends in a drive colon takes the name directly, so "C:" with "x.exe" gives
  // "C:x.exe".
  const bool separated = folder.back() == '\\' || folder.back() == '/' || folder.back() == ':';
  return separated ? folder + name : folder + '\\' + name;
#else
  return folder.back() == '/' ? folder + name : folder + '/' + name;
#endif
}

}  // namespace

std::string FindCompanion(const char* file, const char* inTree) {
  const std::string folder = RunningProgramFolder();
  // InFolder reads folder.back(), so it needs a non-empty folder; an unknown folder finds nothing.
  if (folder.empty()) return {};
  const std::string beside = InFolder(folder, file);
  if (IsExistingFile(beside)) return beside;
  if (inTree != nullptr) {
    const std::string built = InFolder(folder, inTree);
    if (IsExistingFile(built)) return built;
  }
  return {};
}

}  // namespace pavonix
