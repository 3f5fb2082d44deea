/*
 * Reads a package's header and directory without trusting its counts or offsets, then checks it.
 * InspectPackage records each entry's position and the first problem found in it, and raises only
 * when the file cannot be opened or measured. PackageProblems turns that report into one line per
 * problem and decodes every slide payload with the engine's JPEG decoder, reopening the file to do
 * so. The report it is given must come from the same path.
 */
#include "authoring/package_report.h"

#include "authoring/authoring_error.h"
#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "engine/package/package_io.h"
#include "engine/package/package_options.h"

namespace pavonix::authoring {
namespace {

EntryReport ReadEntry(FileHandle& file, int64_t fileSize, int32_t index, int64_t position) {
  EntryReport report;
  report.index = index;
  report.entryOffset = position;
  const size_t got = ReadDirectoryEntry(file, position, report.entry);
  // ReadDirectoryEntry returns how many bytes it got. Zero means the entry starts at or past the
  // end, and fewer than kEntrySize means it is cut short. Only a whole entry has its payload range
  // checked against the file size.
  if (got == 0) {
    report.problem = "entry lies past the end of the file";
  } else if (got < kEntrySize) {
    report.problem = "entry is cut short by the end of the file";
  } else if (const std::string_view problem = PayloadProblem(report.entry, fileSize); !problem.empty()) {
    report.problem = problem;
  } else if (report.entry.Size() == 0) {
    report.problem = EntryReport::kEmptyPayload;
  }
  return report;
}

}  // namespace

PackageReport InspectPackage(FileAccess& files, const std::string& path) {
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) throw AuthoringError(path, "cannot open the file");
  PackageReport report;
  report.fileSize = file->Size();
  if (report.fileSize < 0) throw AuthoringError(path, "cannot tell the file's size");
  report.headerBytes = ReadPackageHeader(*file, report.header);
  const int32_t soundCount = report.header.SoundCount();
  const int32_t imageCount = report.header.ImageCount();
  report.sounds.reserve(static_cast<size_t>(soundCount));
  report.slides.reserve(static_cast<size_t>(imageCount));
  for (int32_t i = 0; i < soundCount; ++i) {
    report.sounds.push_back(ReadEntry(*file, report.fileSize, i, SoundEntryPosition(i)));
  }
  for (int32_t i = 0; i < imageCount; ++i) {
    report.slides.push_back(ReadEntry(*file, report.fileSize, i, SlideEntryPosition(soundCount, i)));
  }
  return report;
}

std::vector<std::string> PackageProblems(FileAccess& files, const std::string& path, const PackageReport& report,
                                         const CheckProgress& progress) {
  std::vector<std::string> problems;
  if (report.headerBytes < kHeaderSize) {
    problems.push_back("header cut short: " + std::to_string(report.headerBytes) + " of 155 bytes");
  }
  for (const std::string& p : PackageOptionProblems(report.header)) problems.push_back(p);
  // An empty track lies inside the file like any other (the engine writes it out
  // as an empty sound file, and pack makes one from an empty input), so only
  // tracks that cannot be read count against the package.
  for (const EntryReport& e : report.sounds) {
    if (!e.Readable()) problems.push_back("sound " + std::to_string(e.index) + ": " + e.problem);
  }
  const auto package = files.OpenRead(path, FileShare::Read);
  if (!package) throw AuthoringError(path, "cannot open the file");
  // The cancel scope lets the decoder poll cancelled while a slide decodes, so a long decode stops
  // too. The EAbort it raises becomes AuthoringCancelled below.
  const auto cancelled = [&] { return progress.cancelled && progress.cancelled(); };
  const JpegCancelScope stopDecoding(cancelled);
  size_t checked = 0;
  for (const EntryReport& e : report.slides) {
    ThrowIfCancelled(progress.cancelled);
    // slideChecked hears the count done before each slide, and once more at the end with done
    // equal to total.
    if (progress.slideChecked) progress.slideChecked(checked++, report.slides.size());
    const std::string what = "slide " + std::to_string(e.index) + ": ";
    if (!e.problem.empty()) {
      problems.push_back(what + e.problem);
      continue;
    }
    try {
      const std::vector<uint8_t> jpeg = ReadPayload(*package, e.entry);
      Bitmap picture;
      DecodeJpeg(jpeg.data(), jpeg.size(), picture);
    } catch (const EAbort&) {
      throw AuthoringCancelled();
    } catch (const EPavonixError& error) {
      problems.push_back(what + error.what());
    }
  }
  if (progress.slideChecked) progress.slideChecked(report.slides.size(), report.slides.size());
  return problems;
}

}  // namespace pavonix::authoring
