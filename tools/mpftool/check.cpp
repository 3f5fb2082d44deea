// mpftool check: every entry inside the file and every slide decodable.
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/package_report.h"
#include "engine/package/std_file_access.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

using authoring::InspectPackage;
using authoring::PackageProblems;
using authoring::PackageReport;

constexpr const char* kHelp =
    "Usage: mpftool check PKG\n"
    "Checks that every entry of the package PKG lies inside the file and that every\n"
    "slide decodes as the engine decodes it.  Exit code 0 when all is well;\n"
    "otherwise 1, with one line per problem.\n";

}  // namespace

// Problems are printed and answered with exit code 1 directly rather than thrown, so each keeps
// its own line and Run adds no message of its own. Only errors raised while inspecting go through
// Run.
int Check(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  // Any argument of two or more characters that starts with a dash is refused, so a lone "-"
  // counts as the package path.
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') throw cli::UsageError("check: unknown option " + a);
  }
  if (args.size() != 1) throw cli::UsageError("check takes one package");
  const std::string& path = args[0];

  StdFileAccess files;
  const PackageReport report = InspectPackage(files, path);
  const std::vector<std::string> problems = PackageProblems(files, path, report);
  for (const std::string& p : problems) std::fprintf(stderr, "mpftool: %s: %s\n", path.c_str(), p.c_str());
  if (!problems.empty()) return cli::kExitBadFile;
  // On success the summary goes to stdout; any problems above went to stderr.
  std::printf("%s: %s, %s, no problems\n", path.c_str(), Counted(report.slides.size(), "slide", "slides").c_str(),
              Counted(report.sounds.size(), "sound track", "sound tracks").c_str());
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
