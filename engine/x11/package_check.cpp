/*
 * Checks a package's header and directory without reading any payload, and returns the first
 * problem found as text. It checks, in order, that the file exists and opens, is long enough for
 * the header, holds slides, has a directory that fits in the file, and that each entry's payload
 * passes PayloadProblem.
 */
#include "engine/x11/package_check.h"

#include "engine/package/package_io.h"

namespace pavonix::x11 {

std::string PackageProblem(FileAccess& files, const std::string& path) {
  if (!files.Exists(path)) return "no such file";
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) return "cannot be opened";
  const int64_t size = file->Size();
  if (size < static_cast<int64_t>(kHeaderSize)) return "too short to be a package";
  PackageHeader header;
  ReadPackageHeader(*file, header);
  if (header.ImageCount() == 0) return "the package holds no slides";
  const int64_t entries = static_cast<int64_t>(header.SoundCount()) + header.ImageCount();
  // The position of entry number entries, one past the last, must lie within the file.
  if (SoundEntryPosition(entries) > size) return "the package's directory is cut short";
  for (int64_t i = 0; i < entries; ++i) {
    DirectoryEntry entry;
    ReadDirectoryEntry(*file, SoundEntryPosition(i), entry);
    const std::string_view problem = PayloadProblem(entry, size);
    if (!problem.empty()) {
      const bool sound = i < header.SoundCount();
      // Sounds come first: with 2 sounds, i = 3 is slide 2.
      const int64_t number = sound ? i + 1 : i - header.SoundCount() + 1;
      return std::string(sound ? "sound " : "slide ") + std::to_string(number) + ": " + std::string(problem);
    }
  }
  return {};
}

}  // namespace pavonix::x11
