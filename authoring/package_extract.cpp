/*
 * Writes a package's tracks and slides into a folder as numbered files, byte for byte.
 * InspectPackage reads the directory, and PackageProblems must find nothing before any file is
 * created. One shared read handle on the package then feeds CopyPayload for each entry, all sounds
 * first and then all slides. Cancellation is asked before each file, and files already written
 * stay in the folder.
 */
#include "authoring/package_extract.h"

#include <cstdio>

#include "authoring/file_work.h"
#include "authoring/package_report.h"
#include "engine/package/errors.h"
#include "engine/package/package_io.h"

namespace pavonix::authoring {

std::string NumberedName(const char* stem, int32_t index, std::string_view extension) {
  char name[32];
  // Stem "slide" with index 3 gives "slide-0003"; an index above 9999 keeps all its digits.
  std::snprintf(name, sizeof name, "%s-%04d", stem, static_cast<int>(index));
  return name + std::string(extension);
}

ExtractedPackage ExtractPackage(FileAccess& files, const std::string& package, const std::string& folder,
                                const CheckProgress& progress) {
  const PackageReport report = InspectPackage(files, package);
  std::vector<std::string> problems = PackageProblems(files, package, report, progress);
  if (!problems.empty()) throw PackageRefused(package, std::move(problems));

  ExtractedPackage extracted;
  extracted.header = report.header;
  const auto source = files.OpenRead(package, FileShare::Read);
  if (!source) throw AuthoringError(package, "cannot open the file");
  auto write = [&](const EntryReport& e, const std::string& name) {
    ThrowIfCancelled(progress.cancelled);
    const std::string target = InFolder(folder, name);
    const auto out = files.Create(target);
    if (!out) throw AuthoringError(target, "cannot create the file");
    try {
      CopyPayload(*source, e.entry, *out);
    } catch (const EWriteError&) {
      throw AuthoringError(target, "cannot write the file (disk full?)");
    } catch (const EReadError&) {
      throw AuthoringError(package, "cannot read the package");
    }
    return target;
  };
  for (const EntryReport& e : report.sounds) {
    extracted.tracks.push_back(write(e, NumberedName("sound", e.index, SoundExtension(e.entry.Kind()))));
  }
  for (const EntryReport& e : report.slides) {
    extracted.slides.push_back(write(e, NumberedName("slide", e.index, ".jpg")));
  }
  return extracted;
}

}  // namespace pavonix::authoring
