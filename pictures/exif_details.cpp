/*
 * Finds a JPEG file's first APP1 segment that parses as Exif and reads, from its TIFF data, the
 * capture date and where a stored JPEG thumbnail lies. The date comes from DateTimeOriginal in the
 * Exif sub-directory and falls back to DateTime in IFD0. The thumbnail comes from the offset and
 * length tags of IFD1, the directory named by IFD0's next pointer.
 */
#include "pictures/exif_details.h"

#include <optional>

#include "pictures/exif_orientation.h"
#include "pictures/exif_tiff.h"

namespace pavonix::pictures {
namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint16_t kDateTime = 0x0132;
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kThumbnailOffset = 0x0201;
constexpr uint16_t kThumbnailLength = 0x0202;

// Empty when IFD0 has no Exif pointer, and when the sub-directory lacks the tag or holds a date
// not of the expected form.
std::string DateTimeOriginalOf(const ExifTiff& t, const TiffDirectory& ifd0) {
  const std::optional<TiffDirectory> exif = ExifDirectory(t, ifd0);
  const std::optional<size_t> e = exif ? FindEntry(t, *exif, kDateTimeOriginal) : std::nullopt;
  return e ? EntryDate(t, *e) : std::string();
}

}  // namespace

std::string DateTimeOriginal(const uint8_t* tiff, size_t size) {
  const std::optional<ExifTiff> t = TiffOf(tiff, size);
  const std::optional<TiffDirectory> ifd0 = t ? FirstDirectory(*t) : std::nullopt;
  return ifd0 ? DateTimeOriginalOf(*t, *ifd0) : std::string();
}

std::vector<uint8_t> JpegExifTiff(const uint8_t* data, size_t size) {
  for (const JpegSegment& s : MarkerSegments(data, size)) {
    if (s.marker != kApp1) continue;
    if (const std::optional<ExifTiff> t = ExifTiffOf(data + s.offset, s.size)) {
      return std::vector<uint8_t>(t->data, t->data + t->size);
    }
  }
  return {};
}

ExifDetails ReadExifDetails(const uint8_t* data, size_t size) {
  ExifDetails details;
  for (const JpegSegment& s : MarkerSegments(data, size)) {
    if (s.marker != kApp1) continue;
    // APP1 payloads that are not Exif are passed over. The first one that is Exif decides the
    // result, even when it yields nothing.
    const std::optional<ExifTiff> exif = ExifTiffOf(data + s.offset, s.size);
    if (!exif) continue;
    const ExifTiff& t = *exif;
    const std::optional<TiffDirectory> ifd0 = FirstDirectory(t);
    if (!ifd0) return details;
    details.dateTaken = DateTimeOriginalOf(t, *ifd0);
    if (details.dateTaken.empty()) {
      if (const auto e = FindEntry(t, *ifd0, kDateTime)) details.dateTaken = EntryDate(t, *e);
    }
    // The second directory (IFD1) describes the thumbnail.
    if (ifd0->next && *ifd0->next != 0) {
      if (const std::optional<TiffDirectory> ifd1 = DirectoryAt(t, *ifd0->next)) {
        const auto offset = FindEntry(t, *ifd1, kThumbnailOffset);
        const auto length = FindEntry(t, *ifd1, kThumbnailLength);
        // Offset 0 is the TIFF header itself: never a thumbnail.
        const uint32_t at = offset ? EntryNumber(t, *offset).value_or(0) : 0;
        const uint32_t bytes = length ? EntryNumber(t, *length).value_or(0) : 0;
        // Checking bytes >= 4 together with the sum keeps at + 1 inside the data. The sum is taken
        // in 64 bits so that it cannot wrap. For example, at 512 with 5000 bytes in 6000 gives
        // 5512, which is accepted if the bytes there open with FF D8.
        if (at != 0 && bytes >= 4 && uint64_t{at} + bytes <= t.size && t.data[at] == 0xFF && t.data[at + 1] == 0xD8) {
          // t.data points into data, past the segment header and the Exif prefix, so this turns a
          // TIFF-relative offset into one counted from the start of the file.
          details.thumbnailOffset = static_cast<size_t>(t.data + at - data);
          details.thumbnailSize = bytes;
        }
      }
    }
    return details;
  }
  return details;
}

}  // namespace pavonix::pictures
