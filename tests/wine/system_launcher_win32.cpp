// system_launcher.exe: starts a command line the way 64-bit Windows' own
// programs start one, for the end-to-end tests of both builds.  The list of
// installed programs starts an uninstall entry's UninstallString, and the
// program that starts screensavers the path that SYSTEM.INI names, each with
// CreateProcess, the line unchanged, and from a 64-bit process, which sees the
// system folder without the redirection of 32-bit programs.
//
//   system_launcher.exe "<report file>" <command line>
//
// Everything after the report file's name and one blank is the command line,
// byte for byte.  The report file then says "pid <n>" for the started program
// or "error <n>" with CreateProcess's error.  The launcher waits for the program
// and ends with its exit code (200 when it could not be started).
//
// Always built for x86_64, also in the i686 build, so that it must stay plain:
// one file, kernel32 only.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/wine/command_line_program_win32.h"

namespace {

// The token at text[at], quoted or not; at moves past it and one blank.
std::string Token(const std::string& text, size_t& at) {
  std::string token;
  if (at < text.size() && text[at] == '"') {
    const size_t close = text.find('"', at + 1);
    token = text.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    at = close == std::string::npos ? text.size() : close + 1;
  } else {
    const size_t blank = text.find(' ', at);
    token = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    at = blank == std::string::npos ? text.size() : blank;
  }
  if (at < text.size() && text[at] == ' ') ++at;
  return token;
}

void Report(const std::string& file, const char* what, unsigned long value) {
  const std::string text = std::string(what) + " " + std::to_string(value) + "\n";
  // Written whole under a temporary name and then renamed: whoever waits for
  // the report never reads half of it.
  const std::string part = file + ".part";
  const HANDLE h = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
  MoveFileExA(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main() {
  const std::string own = GetCommandLineA();
  size_t at = 0;
  Token(own, at);
  const std::string report = Token(own, at);
  std::string commandLine = own.substr(at);
  if (report.empty() || commandLine.empty()) {
    std::fprintf(stderr, "usage: system_launcher \"<report file>\" <command line>\n");
    return 2;
  }

  const std::string program = pavonix::e2e::ProgramOfCommandLine(commandLine);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (program.empty()) {
    Report(report, "error", ERROR_FILE_NOT_FOUND);
    return 200;
  }
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    Report(report, "error", GetLastError());
    return 200;
  }
  Report(report, "pid", process.dwProcessId);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
