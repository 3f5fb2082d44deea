// The input is a photo's bytes, read three ways: as a JPEG file whose segments,
// Exif orientation, dates and thumbnail are looked up; as an Exif segment's
// payload whose orientation is read and marked upright; and as the TIFF block
// of Exif data (as every format hands it over) whose date taken becomes a
// caption.  Whatever the bytes, nothing may be read or written outside them, a
// tag that is marked upright must then read as 1, and a date read must be one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pictures/caption.h"
#include "pictures/exif_details.h"
#include "pictures/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix::pictures;
  for (const JpegSegment& s : MarkerSegments(data, size)) {
    if (s.offset > size || s.size > size - s.offset) std::abort();
  }
  const int orientation = JpegOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  const ExifDetails details = ReadExifDetails(data, size);
  if (details.thumbnailSize != 0 &&
      (details.thumbnailOffset > size || details.thumbnailSize > size - details.thumbnailOffset)) {
    std::abort();
  }

  // Exactly the input's size, as TIFF data: the date taken is one or nothing.
  const std::vector<uint8_t> tiff(data, data + size);
  const std::string taken = DateTimeOriginal(tiff.data(), tiff.size());
  if (!taken.empty() && (taken.size() != 19 || taken[4] != ':' || taken[10] != ' ')) std::abort();
  const std::string shown = CaptionDate(taken);
  if (!shown.empty() && shown.compare(shown.size() - 4, 4, taken, 0, 4) != 0) std::abort();

  // A copy of exactly the input's size, so that the sanitizer sees any step
  // past its end.
  std::vector<uint8_t> payload(data, data + size);
  const auto tag = FindExifOrientation(payload.data(), payload.size());
  if (tag && tag->offset + 2 > payload.size()) std::abort();
  if (MarkExifUpright(payload.data(), payload.size()) != tag.has_value()) std::abort();
  if (tag && FindExifOrientation(payload.data(), payload.size())->value != 1) std::abort();
  return 0;
}
