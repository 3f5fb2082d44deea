// What a package holds and what is wrong with it, read without trusting it:
// the header as the engine reads it, and every directory entry with the first
// problem found in it.  Shared by mpftool's info, check, extract and bundle,
// and by the Maker, which opens packages and checks the ones it makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "authoring/file_work.h"

#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"

namespace pavonix::authoring {

struct EntryReport {
  int32_t index = 0;
  int64_t entryOffset = 0;  // where the entry lies in the file
  DirectoryEntry entry;     // as the engine reads it: missing bytes are zero
  std::string problem;      // empty when the payload lies inside the file
  // True when the payload can be read (an empty one included).
  bool Readable() const { return problem.empty() || problem == kEmptyPayload; }
  static constexpr const char* kEmptyPayload = "empty payload";
};

struct PackageReport {
  int64_t fileSize = 0;
  size_t headerBytes = 0;  // how many of the 155 header bytes the file holds
  PackageHeader header;
  std::vector<EntryReport> sounds;
  std::vector<EntryReport> slides;
};

// Reads the package at path.  Raises AuthoringError naming the file when it
// cannot be opened or measured.
PackageReport InspectPackage(FileAccess& files, const std::string& path);

// What check reports: a header cut short, options it cannot read (an unknown
// version, a wrong check, unknown values), entries outside the file, slides that
// do not decode as the engine decodes them; one line each, without the file name.
//
// Decoding every slide of a large package takes a while: progress, when given,
// hears of each slide checked, and cancelled is asked at every slide and within
// its decoding (AuthoringCancelled).
struct CheckProgress {
  CancelQuestion cancelled;
  std::function<void(size_t done, size_t total)> slideChecked;
};
std::vector<std::string> PackageProblems(FileAccess& files, const std::string& path, const PackageReport& report,
                                         const CheckProgress& progress = {});

}  // namespace pavonix::authoring
