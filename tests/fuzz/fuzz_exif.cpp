// The input is a photo's bytes, read two ways: as a JPEG file whose segments
// and Exif orientation mpftool looks up, and as an Exif segment's payload whose
// orientation it reads and marks upright.  Whatever the bytes, nothing may be
// read or written outside them, and a tag that is marked upright must then
// read as 1.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pictures/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix::pictures;
  for (const JpegSegment& s : MarkerSegments(data, size)) {
    if (s.offset > size || s.size > size - s.offset) std::abort();
  }
  const int orientation = JpegOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();

  // A copy of exactly the input's size, so that the sanitizer sees any step
  // past its end.
  std::vector<uint8_t> payload(data, data + size);
  const auto tag = FindExifOrientation(payload.data(), payload.size());
  if (tag && tag->offset + 2 > payload.size()) std::abort();
  if (MarkExifUpright(payload.data(), payload.size()) != tag.has_value()) std::abort();
  if (tag && FindExifOrientation(payload.data(), payload.size())->value != 1) std::abort();
  return 0;
}
