// mpftool bundle: the installer folder of one screensaver, ready to ship:
// setup.inf naming it, Install.txt, the engine, the package and the installer.
//
// The folder is filled under a temporary name beside OUTDIR and renamed at the
// end, so OUTDIR is either missing (or empty, as it was) or complete.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/package/package_io.h"
#include "engine/package/std_file_access.h"
#include "shared/screensaver_name.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"
#include "tools/mpftool/package_report.h"
#include "tools/mpftool/program_path.h"

namespace pavonix::mpftool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "Usage: mpftool bundle NAME PKG OUTDIR [--install-text FILE] [--engine EXE]\n"
    "                      [--installer EXE]\n"
    "Makes the installer folder OUTDIR for the screensaver NAME with the package\n"
    "PKG: setup.inf, Install.txt, pavonix.exe, pavonix.mpf and corvessa.exe.\n"
    "Users run corvessa.exe there and press Install.\n"
    "\n"
    "NAME becomes the screensaver's file name, so it must be a valid Windows file\n"
    "name without dots (the screensaver finds its package by the part before the\n"
    "first dot).  PKG must pass 'mpftool check'.  OUTDIR must not exist or be\n"
    "empty.\n"
    "\n"
    "Options:\n"
    "  --install-text FILE   the text the installer shows (default: a short text\n"
    "                        that says how to install and remove the screensaver)\n"
    "  --engine EXE          the engine to ship as pavonix.exe (default: the one\n"
    "                        beside mpftool)\n"
    "  --installer EXE       the installer to ship as corvessa.exe (default: the\n"
    "                        one beside mpftool)\n";

struct Options {
  std::string name, package, outdir, installText, engine, installer;
};

Options Parse(const Args& args) {
  Options o;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--install-text") {
      o.installText = cli::OptionValue(args, i);
    } else if (a == "--engine") {
      o.engine = cli::OptionValue(args, i);
    } else if (a == "--installer") {
      o.installer = cli::OptionValue(args, i);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      throw cli::UsageError("bundle: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3) throw cli::UsageError("bundle needs a name, a package and a folder");
  o.name = positional[0];
  o.package = positional[1];
  o.outdir = positional[2];
  return o;
}

// The name as setup.inf will carry it, blanks at the ends dropped; or
// UsageError saying why it cannot name a screensaver.  The rule is the
// installer's own (shared/screensaver_name.h): what bundle lets through installs.
std::string CheckedName(const std::string& given) {
  const size_t first = given.find_first_not_of(' ');
  const std::string name =
      first == std::string::npos ? "" : given.substr(first, given.find_last_not_of(' ') - first + 1);
  const NameCheck check = CheckNameRule(name, LeadBytes());
  switch (check.fault) {
    case NameFault::None: return name;
    case NameFault::Empty: throw cli::UsageError("bundle: the screensaver name is empty");
    case NameFault::TooLong:
      throw cli::UsageError("bundle: the screensaver name is longer than " + std::to_string(kMaxScreensaverNameLength) +
                            " characters");
    case NameFault::ControlCharacter: throw cli::UsageError("bundle: the screensaver name holds a control character");
    case NameFault::ForbiddenCharacter:
      throw cli::UsageError(std::string("bundle: the screensaver name holds '") + check.character +
                            "', which Windows file names cannot hold");
    case NameFault::Dot:
      throw cli::UsageError(
          "bundle: the screensaver name holds '.'; the screensaver would look for its package under the name "
          "before the first dot and not find it");
    case NameFault::DeviceName: throw cli::UsageError("bundle: '" + name + "' names a device on Windows, not a file");
  }
  throw cli::UsageError("bundle: the screensaver name cannot be used");
}

std::string Trimmed(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// An engine or installer given by the user, or found beside this program (the
// release folder) or where this build tree puts it.
std::string Locate(const std::string& given, const char* file, const char* option, const char* inTree) {
  StdFileAccess files;
  if (!given.empty()) {
    if (!files.Exists(given)) throw cli::ToolError(given + ": no such file (given with " + option + ")");
    return given;
  }
  const std::string folder = RunningProgramFolder();
  const std::string beside = InFolder(folder, file);
  if (!folder.empty() && files.Exists(beside)) return beside;
  if (inTree && !folder.empty() && files.Exists(InFolder(folder, inTree))) return InFolder(folder, inTree);
  throw cli::ToolError(std::string(file) + ": not found beside mpftool (in " + (folder.empty() ? "?" : folder) +
                       "); name it with " + option);
}

std::string DefaultInstallText(const std::string& name) {
  return name +
         " screensaver\r\n"
         "\r\n"
         "To install it, run corvessa.exe in this folder and press Install. The\r\n"
         "screensaver is then put in place and chosen as your screensaver.\r\n"
         "\r\n"
         "To remove it later, open the list of installed programs (Add or Remove\r\n"
         "Programs in the Control Panel), choose \"" +
         name + " Screensaver\" and remove it.\r\n";
}


void WriteAll(FileAccess& files, const std::string& path, const std::vector<uint8_t>& bytes) {
  const auto file = files.Create(path);
  if (!file) throw cli::ToolError(path + ": cannot create the file");
  if (file->Write(bytes.data(), bytes.size()) != bytes.size()) {
    throw cli::ToolError(path + ": cannot write the file (disk full?)");
  }
}

// Piece by piece: a package may take up to 2 GiB.
void CopyFile(FileAccess& files, const std::string& from, const std::string& to) {
  const auto source = files.OpenRead(from, FileShare::Read);
  if (!source) throw cli::ToolError(from + ": cannot open the file");
  const auto target = files.Create(to);
  if (!target) throw cli::ToolError(to + ": cannot create the file");
  std::vector<uint8_t> piece(kCopyPieceSize);
  for (;;) {
    const size_t n = source->Read(piece.data(), piece.size());
    if (n == 0) break;
    if (target->Write(piece.data(), n) != n) throw cli::ToolError(to + ": cannot write the file (disk full?)");
  }
  if (target->Size() != source->Size()) throw cli::ToolError(from + ": cannot read the file");
}

// Removes the folder being filled unless it made it to its place.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!kept_) fs::remove_all(fs::path(path_), ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

}  // namespace

int Bundle(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  const Options o = Parse(args);
  const std::string name = CheckedName(o.name);
  const std::string outdir = Trimmed(o.outdir);
  std::error_code ec;
  const fs::path out(outdir);
  if (fs::exists(out, ec)) {
    if (!fs::is_directory(out, ec)) throw cli::UsageError("bundle: " + outdir + " exists and is not a folder");
    if (!fs::is_empty(out, ec)) throw cli::UsageError("bundle: " + outdir + " exists and is not empty");
  }

  StdFileAccess files;
  const PackageReport report = InspectPackage(files, o.package);
  const std::vector<std::string> problems = PackageProblems(files, o.package, report);
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "mpftool: %s: %s\n", o.package.c_str(), p.c_str());
    throw cli::ToolError(o.package + ": the package has problems; no installer folder made");
  }
#ifdef PAVONIX_ENGINE_IN_TREE
  const char* engineInTree = PAVONIX_ENGINE_IN_TREE;
  const char* installerInTree = PAVONIX_INSTALLER_IN_TREE;
#else
  const char* engineInTree = nullptr;
  const char* installerInTree = nullptr;
#endif
  const std::string engine = Locate(o.engine, "pavonix.exe", "--engine", engineInTree);
  const std::string installer = Locate(o.installer, "corvessa.exe", "--installer", installerInTree);
  std::vector<uint8_t> text;
  if (!o.installText.empty()) {
    text = ReadWholeFile(files, o.installText);
  } else {
    const std::string t = DefaultInstallText(name);
    text.assign(t.begin(), t.end());
  }

  TemporaryFolder temporary(outdir + ".mpftool-tmp");
  fs::remove_all(fs::path(temporary.path()), ec);
  fs::create_directories(fs::path(temporary.path()), ec);
  if (ec || !fs::is_directory(fs::path(temporary.path()), ec)) {
    throw cli::ToolError(temporary.path() + ": cannot make the folder");
  }
  const std::string inf = name + ".scr\r\n";
  WriteAll(files, InFolder(temporary.path(), "setup.inf"), std::vector<uint8_t>(inf.begin(), inf.end()));
  WriteAll(files, InFolder(temporary.path(), "Install.txt"), text);
  CopyFile(files, o.package, InFolder(temporary.path(), "pavonix.mpf"));
  CopyFile(files, engine, InFolder(temporary.path(), "pavonix.exe"));
  CopyFile(files, installer, InFolder(temporary.path(), "corvessa.exe"));

  // Windows renames no folder over another, however empty.
  if (fs::exists(out, ec)) fs::remove(out, ec);
  fs::rename(fs::path(temporary.path()), out, ec);
  if (ec) throw cli::ToolError(outdir + ": cannot make the folder: " + ec.message());
  temporary.Keep();
  std::printf("%s: installer folder of the screensaver %s\n", outdir.c_str(), name.c_str());
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
