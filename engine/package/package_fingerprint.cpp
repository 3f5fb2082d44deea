#include "engine/package/package_fingerprint.h"

#include <algorithm>
#include <vector>

#include "engine/package/package_io.h"

namespace pavonix {

uint64_t Fnv1a64(const uint8_t* data, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

std::optional<PackageFingerprint> FingerprintPackage(FileAccess& files, const std::string& path,
                                                     const PackageHeader& header) {
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) return std::nullopt;
  PackageFingerprint print;
  print.slides = header.ImageCount();
  print.fileSize = file->Size();
  if (print.fileSize < 0) return std::nullopt;
  const int64_t entries = int64_t{header.SoundCount()} + header.ImageCount();
  // The directory is read in pieces of whole entries; at most 2.3 MB in all.
  constexpr int64_t kPieceEntries = 4096;
  std::vector<uint8_t> piece;
  uint64_t hash = Fnv1a64(nullptr, 0);
  for (int64_t first = 0; first < entries; first += kPieceEntries) {
    const int64_t count = std::min(kPieceEntries, entries - first);
    piece.assign(static_cast<size_t>(count) * kEntrySize, 0);
    // What lies past the end of the file reads as zeros, as the engine reads it.
    if (file->Seek(static_cast<int64_t>(kHeaderSize) + first * static_cast<int64_t>(kEntrySize))) {
      file->Read(piece.data(), piece.size());
    }
    hash = Fnv1a64(piece.data(), piece.size(), hash);
  }
  print.directoryHash = hash;
  return print;
}

}  // namespace pavonix
