#include "pictures/exif_details.h"

#include <optional>

#include "pictures/exif_orientation.h"

namespace pavonix::pictures {
namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint16_t kDateTime = 0x0132;
constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kThumbnailOffset = 0x0201;
constexpr uint16_t kThumbnailLength = 0x0202;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr size_t kMaxEntries = 1000;  // more than any camera writes

// An image directory: its entries, and where the next directory's offset is.
struct Directory {
  size_t first = 0;  // of the entries
  size_t count = 0;
  std::optional<uint32_t> next;
};

std::optional<Directory> DirectoryAt(const ExifTiff& t, uint64_t offset) {
  if (offset < 8 || offset + 2 > t.size) return std::nullopt;
  Directory d;
  d.first = static_cast<size_t>(offset) + 2;
  d.count = t.U16(static_cast<size_t>(offset));
  if (d.count > kMaxEntries) return std::nullopt;
  // Entries cut off by the end of the data are not read.
  const uint64_t end = d.first + 12 * uint64_t{d.count};
  if (end > t.size) d.count = static_cast<size_t>((t.size - d.first) / 12);
  if (end + 4 <= t.size) d.next = t.U32(static_cast<size_t>(end));
  return d;
}

// The entry of a tag in a directory (its position), if there.
std::optional<size_t> Find(const ExifTiff& t, const Directory& d, uint16_t tag) {
  for (size_t i = 0; i < d.count; ++i) {
    const size_t e = d.first + 12 * i;
    if (t.U16(e) == tag) return e;
  }
  return std::nullopt;
}

// A LONG (or SHORT) value held in the entry itself.
std::optional<uint32_t> Number(const ExifTiff& t, size_t e) {
  const uint32_t type = t.U16(e + 2);
  if (t.U32(e + 4) < 1) return std::nullopt;
  if (type == kTypeLong) return t.U32(e + 8);
  if (type == kTypeShort) return t.U16(e + 8);
  return std::nullopt;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// "YYYY:MM:DD HH:MM:SS" (20 ASCII bytes with the closing zero), or empty.
std::string DateOf(const ExifTiff& t, size_t e) {
  if (t.U16(e + 2) != kTypeAscii || t.U32(e + 4) < 19) return {};
  const uint64_t at = t.U32(e + 8);
  if (at + 19 > t.size) return {};
  const uint8_t* p = t.data + at;
  static const char kForm[] = "dddd:dd:dd dd:dd:dd";
  for (size_t i = 0; i < 19; ++i) {
    if (kForm[i] == 'd' ? !IsDigit(p[i]) : p[i] != static_cast<uint8_t>(kForm[i])) return {};
  }
  const std::string date(reinterpret_cast<const char*>(p), 19);
  // Cameras without a clock write zeros.
  return date.compare(0, 4, "0000") == 0 ? std::string() : date;
}

}  // namespace

ExifDetails ReadExifDetails(const uint8_t* data, size_t size) {
  ExifDetails details;
  for (const JpegSegment& s : MarkerSegments(data, size)) {
    if (s.marker != kApp1) continue;
    const std::optional<ExifTiff> exif = ExifTiffOf(data + s.offset, s.size);
    if (!exif) continue;
    const ExifTiff& t = *exif;
    const std::optional<Directory> ifd0 = DirectoryAt(t, t.U32(4));
    if (!ifd0) return details;
    std::string changed;
    if (const auto e = Find(t, *ifd0, kDateTime)) changed = DateOf(t, *e);
    if (const auto e = Find(t, *ifd0, kExifPointer)) {
      const std::optional<uint32_t> at = Number(t, *e);
      const std::optional<Directory> exif = at ? DirectoryAt(t, *at) : std::nullopt;
      if (exif) {
        if (const auto taken = Find(t, *exif, kDateTimeOriginal)) details.dateTaken = DateOf(t, *taken);
      }
    }
    if (details.dateTaken.empty()) details.dateTaken = changed;
    // The second directory (IFD1) describes the thumbnail.
    if (ifd0->next && *ifd0->next != 0) {
      if (const std::optional<Directory> ifd1 = DirectoryAt(t, *ifd0->next)) {
        const auto offset = Find(t, *ifd1, kThumbnailOffset);
        const auto length = Find(t, *ifd1, kThumbnailLength);
        const std::optional<uint32_t> at = offset ? Number(t, *offset) : std::nullopt;
        const std::optional<uint32_t> bytes = length ? Number(t, *length) : std::nullopt;
        if (at && bytes && *bytes >= 4 && uint64_t{*at} + *bytes <= t.size && t.data[*at] == 0xFF &&
            t.data[*at + 1] == 0xD8) {
          details.thumbnailOffset = static_cast<size_t>(t.data + *at - data);
          details.thumbnailSize = *bytes;
        }
      }
    }
    return details;
  }
  return details;
}

}  // namespace pavonix::pictures
