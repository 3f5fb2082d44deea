// mpftool extract: writes every payload out as a file of its own.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "authoring/package_extract.h"
#include "authoring/package_report.h"
#include "engine/package/errors.h"
#include "engine/package/package_io.h"
#include "engine/package/std_file_access.h"
#include "paths/utf8_names.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

using authoring::EntryReport;
using authoring::NumberedName;
using authoring::InspectPackage;
using authoring::PackageReport;

constexpr const char* kHelp =
    "Usage: mpftool extract PKG DIR\n"
    "Writes the slides of the package PKG to DIR as slide-NNNN.jpg and its sound\n"
    "tracks as sound-NNNN.mp3, .wav, .mid or .rmi (by the track's kind; unknown\n"
    "kinds give .mp3), byte for byte.  DIR is made when missing.  Entries whose\n"
    "payload lies outside the file are reported and skipped (exit code 1).\n";

}  // namespace

int Extract(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  // Anything of two or more characters starting with a dash is refused before the arguments are
  // counted, so a lone "-" is taken as a path.
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') throw cli::UsageError("extract: unknown option " + a);
  }
  if (args.size() != 2) throw cli::UsageError("extract needs a package and a folder");
  const std::string& path = args[0];
  const std::filesystem::path dir = Utf8Path(args[1]);

  StdFileAccess files;
  const PackageReport report = InspectPackage(files, path);
  // create_directories reports failure through ec instead of throwing, and an existing folder is
  // fine. is_directory then decides, so a file named DIR and a failure to make the folder give the
  // same ToolError.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) throw cli::ToolError(args[1] + ": cannot make the folder");

  // Opened once and shared by every entry that the lambda copies.
  const auto package = files.OpenRead(path, FileShare::Read);
  if (!package) throw cli::ToolError(path + ": cannot open the file");
  int problems = 0;
  // An entry whose payload lies outside the file is reported, counted and skipped, and the rest
  // still go out. A file that cannot be created, written or read from stops the whole extraction
  // with ToolError.
  auto write = [&](const EntryReport& e, const std::string& name, const char* what) {
    if (!e.Readable()) {
      std::fprintf(stderr, "mpftool: %s: %s %d: %s\n", path.c_str(), what, e.index, e.problem.c_str());
      ++problems;
      return;
    }
    // The file name is joined to the folder text as typed, not to the converted path dir.
    const std::string target = InFolder(args[1], name);
    const auto out = files.Create(target);
    if (!out) throw cli::ToolError(target + ": cannot create the file");
    try {
      CopyPayload(*package, e.entry, *out);
    } catch (const EWriteError&) {
      throw cli::ToolError(target + ": cannot write the file (disk full?)");
    } catch (const EReadError&) {
      throw cli::ToolError(path + ": " + what + " " + std::to_string(e.index) + ": cannot read the payload");
    }
    std::printf("%s %d\n", name.c_str(), e.entry.Size());
  };
  // Sounds go first, then slides, each in report order. Any skipped entry makes the exit code 1.
  for (const EntryReport& e : report.sounds) write(e, NumberedName("sound", e.index, SoundExtension(e.entry.Kind())), "sound");
  for (const EntryReport& e : report.slides) write(e, NumberedName("slide", e.index, ".jpg"), "slide");
  return problems ? cli::kExitBadFile : cli::kExitOk;
}

}  // namespace pavonix::mpftool
