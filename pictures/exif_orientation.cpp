/*
 * Walks a JPEG's marker segments up to the first scan, recognises Exif APP1 payloads, and reads or
 * rewrites the orientation SHORT of IFD0. Positions in ExifOrientationTag are counted from the
 * start of the APP1 payload, so MarkExifUpright must be given the same payload bytes the tag was
 * found in.
 */
#include "pictures/exif_orientation.h"

#include <cstring>

namespace pavonix::pictures {
namespace {

constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr size_t kExifPrefix = 6;  // "Exif\0\0"

}  // namespace

std::vector<JpegSegment> MarkerSegments(const uint8_t* data, size_t size) {
  std::vector<JpegSegment> segments;
  // Without the start-of-image marker FF D8 the data is not taken as JPEG and no segments are
  // listed.
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return segments;
  size_t at = 2;
  while (at < size && data[at] == 0xFF) {
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes before a marker
    if (at >= size) break;
    const uint8_t marker = data[at++];
    if (marker == kSos || marker == kEoi) break;
    // Restart markers and TEM stand alone, so the loop goes straight on to the next marker.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length follows
    if (size - at < 2) break;
    // The big-endian length counts its own two bytes. For example, FF E1 00 10 gives length 16: a
    // 14-byte payload at at + 2, and at moves on by 16.
    const size_t length = (size_t{data[at]} << 8) | data[at + 1];
    // A segment that runs past the data ends the walk, so every listed payload lies wholly inside
    // it.
    if (length < 2 || length > size - at) break;
    segments.push_back({marker, at + 2, length - 2});
    at += length;
  }
  return segments;
}

bool IsExifPayload(const uint8_t* payload, size_t size) {
  return size >= kExifPrefix && std::memcmp(payload, "Exif\0\0", kExifPrefix) == 0 &&
         TiffOf(payload + kExifPrefix, size - kExifPrefix).has_value();
}

std::optional<ExifTiff> ExifTiffOf(const uint8_t* payload, size_t size) {
  if (!IsExifPayload(payload, size)) return std::nullopt;
  return TiffOf(payload + kExifPrefix, size - kExifPrefix);
}

std::optional<ExifOrientationTag> FindExifOrientation(const uint8_t* payload, size_t size) {
  const std::optional<ExifTiff> tiff = ExifTiffOf(payload, size);
  if (!tiff) return std::nullopt;
  const std::optional<TiffDirectory> ifd0 = FirstDirectory(*tiff);
  const std::optional<size_t> e = ifd0 ? FindEntry(*tiff, *ifd0, kOrientationTag) : std::nullopt;
  // One SHORT sits in the first two bytes of the entry's value field.
  if (!e || tiff->U16(*e + 2) != kTypeShort || tiff->U32(*e + 4) < 1) return std::nullopt;
  // FindEntry gives a TIFF-relative position, and adding the six prefix bytes makes it relative to
  // the payload.
  return ExifOrientationTag{static_cast<int>(tiff->U16(*e + 8)), kExifPrefix + *e + 8, tiff->bigEndian};
}

int JpegOrientation(const uint8_t* data, size_t size) {
  for (const JpegSegment& s : MarkerSegments(data, size)) {
    if (s.marker != kApp1 || !IsExifPayload(data + s.offset, s.size)) continue;
    const std::optional<ExifOrientationTag> tag = FindExifOrientation(data + s.offset, s.size);
    // Only the first Exif segment is consulted: a missing tag there gives 1 without looking
    // further.
    return tag && tag->value >= 1 && tag->value <= 8 ? tag->value : 1;
  }
  return 1;
}

bool MarkExifUpright(uint8_t* payload, size_t size) {
  const std::optional<ExifOrientationTag> tag = FindExifOrientation(payload, size);
  if (!tag) return false;
  // Writes 1 as a SHORT in the stored byte order (00 01 for big-endian, 01 00 for little-endian),
  // leaving the type and count as they were.
  payload[tag->offset] = tag->bigEndian ? 0 : 1;
  payload[tag->offset + 1] = tag->bigEndian ? 1 : 0;
  return true;
}

}  // namespace pavonix::pictures
