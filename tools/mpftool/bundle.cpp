// mpftool bundle: the installer folder of one screensaver, ready to ship, made
// by the authoring library (authoring/installer_folder.h) as the Maker makes it.
// Here: the arguments, the checks of the name, the folder and the package, and
// where the engine and the installer come from.
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/installer_folder.h"
#include "authoring/package_report.h"
#include "engine/package/std_file_access.h"
#include "shared/program_folder.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

// Printed as it stands by HelpRequested when --help or -h appears anywhere among the arguments,
// before any other check.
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

// Holds the arguments as given. An empty string in any of the three options means it was not
// given, which Locate and Bundle take as a request for the default.
struct Options {
  std::string name, package, outdir, installText, engine, installer;
};

// Options may come before, between or after the three positionals. A repeated option keeps its
// last value, and OptionValue throws UsageError when an option ends the list.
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
  // Exactly three positionals are needed: "bundle A B" and "bundle A B C D" both stop here with
  // exit code 2.
  if (positional.size() != 3) throw cli::UsageError("bundle needs a name, a package and a folder");
  o.name = positional[0];
  o.package = positional[1];
  o.outdir = positional[2];
  return o;
}

// The name as setup.inf will carry it, blanks at the ends dropped; or
// UsageError saying why it cannot name a screensaver.
std::string CheckedName(const std::string& given) {
  // The name is trimmed before NameProblem judges it, so " Birds " is checked and used as "Birds".
  const std::string name = authoring::TrimmedName(given);
  if (const auto problem = authoring::NameProblem(name)) throw cli::UsageError("bundle: " + *problem);
  return name;
}

// An engine or installer given by the user, or found beside this program (the
// release folder) or where this build tree puts it.
std::string Locate(const std::string& given, const char* file, const char* option, const char* inTree) {
  StdFileAccess files;
  // A path given with the option wins and must exist; when it does not exist there is no fallback
  // to the companion.
  if (!given.empty()) {
    if (!files.Exists(given)) throw cli::ToolError(given + ": no such file (given with " + option + ")");
    return given;
  }
  // FindCompanion gives an empty string when it finds nothing. inTree is null in builds without
  // PAVONIX_ENGINE_IN_TREE.
  const std::string found = FindCompanion(file, inTree);
  if (!found.empty()) return found;
  // The folder is used only for the message; an empty folder shows as "?".
  const std::string folder = RunningProgramFolder();
  throw cli::ToolError(std::string(file) + ": not found beside mpftool (in " + (folder.empty() ? "?" : folder) +
                       "); name it with " + option);
}

}  // namespace

// The checks run in a fixed order: help, arguments, name, folder, package, then engine and
// installer. Each check throws before MakeInstallerFolder runs, so a failed check writes nothing
// into OUTDIR.
int Bundle(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  const Options o = Parse(args);
  const std::string name = CheckedName(o.name);
  const std::string outdir = authoring::TrimmedFolder(o.outdir);
  // A missing folder and an empty one are both accepted. A file of that name, or a folder with
  // anything in it, is bad usage (exit 2), not a bad file.
  switch (authoring::TargetFolderState(outdir)) {
    case authoring::TargetFolder::NotAFolder: throw cli::UsageError("bundle: " + outdir + " exists and is not a folder");
    case authoring::TargetFolder::NotEmpty: throw cli::UsageError("bundle: " + outdir + " exists and is not empty");
    case authoring::TargetFolder::Missing:
    case authoring::TargetFolder::Empty: break;
  }

  StdFileAccess files;
  const authoring::PackageReport report = authoring::InspectPackage(files, o.package);
  // The same inspection as mpftool check, so a package that check rejects is never bundled. Each
  // problem gets its own line on stderr before the single ToolError.
  const std::vector<std::string> problems = authoring::PackageProblems(files, o.package, report);
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "mpftool: %s: %s\n", o.package.c_str(), p.c_str());
    throw cli::ToolError(o.package + ": the package has problems; no installer folder made");
  }
#ifdef PAVONIX_ENGINE_IN_TREE
  // Build trees define where their own engine and installer lie. Otherwise Locate gets null and
  // has only the given path and FindCompanion.
  const char* engineInTree = PAVONIX_ENGINE_IN_TREE;
  const char* installerInTree = PAVONIX_INSTALLER_IN_TREE;
#else
  const char* engineInTree = nullptr;
  const char* installerInTree = nullptr;
#endif
  authoring::InstallerFolderPlan plan;
  plan.name = name;
  plan.engine = Locate(o.engine, "pavonix.exe", "--engine", engineInTree);
  plan.installer = Locate(o.installer, "corvessa.exe", "--installer", installerInTree);
  // A given install text file is read whole as it stands. Without one, the default text is built
  // from the trimmed name, so this step must come after CheckedName.
  if (!o.installText.empty()) {
    plan.installText = ReadWholeFile(files, o.installText);
  } else {
    const std::string t = authoring::DefaultInstallText(name);
    plan.installText.assign(t.begin(), t.end());
  }
  plan.folder = outdir;
  // The same temporary suffix that pack uses for its output.
  plan.temporarySuffix = ".mpftool-tmp";
  // The package is not copied here. MakeInstallerFolder calls back with the path where it wants
  // the package, and the callback copies PKG there byte for byte.
  authoring::MakeInstallerFolder(files, plan, [&](const std::string& packagePath) {
    authoring::CopyWholeFile(files, o.package, packagePath);
  });
  std::printf("%s: installer folder of the screensaver %s\n", outdir.c_str(), name.c_str());
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
