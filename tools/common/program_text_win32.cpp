#include <windows.h>

#include "paths/utf8_names.h"
#include "tools/common/program_text.h"

// The C runtime's own splitting of the command line, which also expands the
// wildcards of unquoted arguments as it does for argv (cli.cpp sets _dowildcard).
extern "C" {
struct PavonixStartupInfo {
  int newMode;
};
int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                   PavonixStartupInfo* startup);
extern int _dowildcard;
}

namespace pavonix::cli {
namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

std::vector<std::string> ArgumentsInUtf8(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  PavonixStartupInfo startup{0};
  if (__wgetmainargs(&count, &wide, &environment, _dowildcard, &startup) >= 0 && wide != nullptr) {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    return arguments;
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8FromAnsi(argv[i]));
  return arguments;
}

Utf8Console::Utf8Console() {
  if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
    previous_ = GetConsoleOutputCP();
    if (previous_ == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) previous_ = 0;
  }
}

Utf8Console::~Utf8Console() {
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}

}  // namespace pavonix::cli
