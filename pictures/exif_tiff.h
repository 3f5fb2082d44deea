// The TIFF structure that Exif data is stored in: a header naming the byte
// order, then image directories (IFDs) of 12-byte entries (tag, type, count,
// value or offset).  The orientation reader and the readers of dates and the
// stored thumbnail all walk it through these few functions.
//
// The bytes come from any file a user hands over, so every offset is checked
// against the size at hand before anything is read there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pavonix::pictures {

// The TIFF data ("II*\0" or "MM\0*" onwards), read in its own byte order.
struct ExifTiff {
  const uint8_t* data;
  size_t size;
  bool bigEndian;

  uint32_t U16(size_t at) const {
    return bigEndian ? (uint32_t{data[at]} << 8) | data[at + 1] : (uint32_t{data[at + 1]} << 8) | data[at];
  }
  uint32_t U32(size_t at) const {
    return bigEndian ? (U16(at) << 16) | U16(at + 2) : (U16(at + 2) << 16) | U16(at);
  }
};

// The TIFF data when the bytes start with a valid TIFF header.
std::optional<ExifTiff> TiffOf(const uint8_t* data, size_t size);

// An image directory: where its entries lie (those cut off by the end of the
// data left out), and the next directory's offset when it can be read.
struct TiffDirectory {
  size_t first = 0;
  size_t count = 0;
  std::optional<uint32_t> next;
};

// The directory at offset; none where it lies outside the data.
std::optional<TiffDirectory> DirectoryAt(const ExifTiff& t, uint64_t offset);
// The first directory (IFD0).
std::optional<TiffDirectory> FirstDirectory(const ExifTiff& t);
// The Exif sub-directory that IFD0 points to.
std::optional<TiffDirectory> ExifDirectory(const ExifTiff& t, const TiffDirectory& ifd0);

// The position of a tag's entry in a directory, if there.
std::optional<size_t> FindEntry(const ExifTiff& t, const TiffDirectory& d, uint16_t tag);
// A LONG or SHORT value held in the entry itself.
std::optional<uint32_t> EntryNumber(const ExifTiff& t, size_t entry);
// A date entry, "YYYY:MM:DD HH:MM:SS"; empty when the entry is not of that form
// or holds the zeros of a camera without a clock.
std::string EntryDate(const ExifTiff& t, size_t entry);

}  // namespace pavonix::pictures
