// Taking a package apart into files: what `mpftool extract` names them, and the
// Maker's Open package, which takes a package's slides and tracks into a work
// folder to edit them as any other pictures and sounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/authoring_error.h"
#include "authoring/package_report.h"
#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"

namespace pavonix::authoring {

// "slide-0003.jpg", "sound-0000.wav": stem, the index in four digits, extension.
std::string NumberedName(const char* stem, int32_t index, std::string_view extension);

// A package that `mpftool check` refuses, with its problems (one line each).
class PackageRefused : public AuthoringError {
 public:
  PackageRefused(const std::string& path, std::vector<std::string> problems)
      : AuthoringError(path, "the package has problems"), problems_(std::move(problems)) {}
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

struct ExtractedPackage {
  PackageHeader header;
  std::vector<std::string> tracks;  // paths of the files written, in package order
  std::vector<std::string> slides;
};

// Checks the package as mpftool check does (PackageRefused when it has
// problems), then writes every track and slide into folder, byte for byte.
// Raises AuthoringError when the package cannot be read or a file cannot be
// written, AuthoringCancelled when progress.cancelled says so (the files
// written are left to the caller, whose folder they lie in).
ExtractedPackage ExtractPackage(FileAccess& files, const std::string& package, const std::string& folder,
                                const CheckProgress& progress = {});

}  // namespace pavonix::authoring
