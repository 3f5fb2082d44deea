// The command dispatch of mpftool.
#include <cstdio>
#include <string>

#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

constexpr const char* kHelp =
    "Usage: mpftool COMMAND ...\n"
    "Makes, inspects, checks and edits screensaver packages.\n"
    "\n"
    "Commands:\n"
    "  pack OUT.mpf [options] FILE...   make a package from pictures and sounds\n"
    "  info PKG [--json]                show the settings and the directory\n"
    "  extract PKG DIR                  write the slides and sound tracks out\n"
    "  set PKG [options]                change interval, order or sound in place\n"
    "  check PKG                        check every entry and decode every slide\n"
    "  bundle NAME PKG OUTDIR [options] make the installer folder of a screensaver\n"
    "\n"
    "'mpftool COMMAND --help' tells more; 'mpftool --version' names the version.\n"
    "Exit codes: 0 success, 1 a bad file, 2 bad usage.\n";

}  // namespace

int MpfTool(Args& args) {
  if (args.empty()) throw cli::UsageError("no command given");
  const std::string command = args[0];
  if (command == "--help" || command == "-h") {
    std::fputs(kHelp, stdout);
    return cli::kExitOk;
  }
  const Args rest(args.begin() + 1, args.end());
  if (command == "pack") return Pack(rest);
  if (command == "info") return Info(rest);
  if (command == "extract") return Extract(rest);
  if (command == "set") return Set(rest);
  if (command == "check") return Check(rest);
  if (command == "bundle") return Bundle(rest);
  throw cli::UsageError("unknown command '" + command + "'");
}

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::vector<uint8_t> ReadWholeFile(FileAccess& files, const std::string& path) {
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) throw cli::ToolError(path + ": cannot open the file");
  const int64_t size = file->Size();
  if (size < 0) throw cli::ToolError(path + ": cannot read the file");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file->Read(bytes.data(), bytes.size()) != bytes.size()) throw cli::ToolError(path + ": cannot read the file");
  return bytes;
}

bool HelpRequested(const Args& args, const char* text) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(text, stdout);
      return true;
    }
  }
  return false;
}

// A path object is no help here: on Windows it hands its text back in UTF-8,
// while fopen reads names in the ANSI code page, so a folder such as
// "Fotos für Oma" would not be found.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
#ifdef _WIN32
  const bool separated = folder.back() == '\\' || folder.back() == '/' || folder.back() == ':';
  return separated ? folder + name : folder + '\\' + name;
#else
  return folder.back() == '/' ? folder + name : folder + '/' + name;
#endif
}

}  // namespace pavonix::mpftool

