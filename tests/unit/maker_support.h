// Helpers of the Maker's tests: files in a folder.  Photos as cameras write
// them come from the shared picture helpers (picture_support.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/picture_support.h"

namespace pavonix::test {

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder);

}  // namespace pavonix::test
