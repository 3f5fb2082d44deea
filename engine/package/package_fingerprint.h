// What tells one package from another cheaply: its slide count, its size and a
// hash of its directory.  A show that continues where the last one stopped
// keeps the fingerprint with its place and starts afresh when the package it
// finds differs: slides added, removed, replaced or reordered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"

namespace pavonix {

struct PackageFingerprint {
  int32_t slides = 0;
  int64_t fileSize = 0;
  uint64_t directoryHash = 0;  // FNV-1a, 64 bits, over the directory's bytes

  friend bool operator==(const PackageFingerprint&, const PackageFingerprint&) = default;
};

// FNV-1a, 64 bits, continuing from hash.
uint64_t Fnv1a64(const uint8_t* data, size_t size, uint64_t hash = 0xCBF29CE484222325ull);

// The fingerprint of the package at path, whose header is given: the directory
// is read as the engine reads it (an entry past the end of the file reads as
// zeros).  Nothing when the file cannot be opened or measured.
std::optional<PackageFingerprint> FingerprintPackage(FileAccess& files, const std::string& path,
                                                     const PackageHeader& header);

}  // namespace pavonix
