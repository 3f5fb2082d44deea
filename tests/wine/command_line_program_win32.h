// Which program a command line starts when it is handed to CreateProcess with
// no application name, found as Windows finds it.
//
// Windows starts such a line unchanged: the program gets it as its command line
// exactly as the caller wrote it.  Wine quotes an unquoted program path first,
// which hides what an unquoted path with a blank does to the program's
// arguments.  So the tests find the program themselves, as below, and give
// CreateProcess both the program and the unchanged line.
#pragma once

#include <windows.h>

#include <string>

namespace pavonix::e2e {

inline bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program of commandLine: the text between the quotes when it starts with a
// quote; otherwise the shortest run up to a blank (or the end) that names a
// file, with ".exe" added where the run has no extension.  Empty when nothing
// is found, where CreateProcess fails with ERROR_FILE_NOT_FOUND.
inline std::string ProgramOfCommandLine(const std::string& commandLine) {
  if (!commandLine.empty() && commandLine[0] == '"') {
    const size_t close = commandLine.find('"', 1);
    const std::string program = commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    return IsExistingFile(program) ? program : std::string();
  }
  for (size_t end = commandLine.find(' ');; end = commandLine.find(' ', end + 1)) {
    const std::string run = commandLine.substr(0, end);
    const size_t name = run.find_last_of("\\/:");
    const bool hasExtension = run.find('.', name == std::string::npos ? 0 : name) != std::string::npos;
    const std::string candidate = hasExtension ? run : run + ".exe";
    if (IsExistingFile(candidate)) return candidate;
    if (end == std::string::npos) return {};
  }
}

}  // namespace pavonix::e2e
