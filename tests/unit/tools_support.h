// Picture helpers of the tools tests: Exif segments as cameras write them,
// JPEG files that carry them, and comparisons that allow for JPEG's loss.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.h"

namespace pavonix::test {

using Bytes = std::vector<uint8_t>;

// An APP1 Exif payload whose IFD0 holds a camera make, the orientation (when
// orientation > 0) and an Exif sub-IFD pointer, in either byte order.
Bytes ExifPayload(int orientation, bool bigEndian);

// A JPEG file of the picture (4:2:0, quality 95) with the markers after its
// start: each a marker byte and a payload.
Bytes JpegWith(const Bitmap& picture, const std::vector<std::pair<uint8_t, Bytes>>& markers);

// A picture whose every pixel tells where it lies: blue grows to the right,
// green downwards and red towards the bottom right corner, so that any
// mirroring or turn shows.  Smooth enough to survive JPEG.
Bitmap Landmarks(int32_t width, int32_t height);

// Decodes a JPEG file as the slides are decoded.
Bitmap Decoded(const Bytes& jpeg);

// Empty when the pictures have the same size and no channel differs by more
// than tolerance; otherwise where and by how much.
std::string DescribeLooseDifference(const Bitmap& expected, const Bitmap& actual, int tolerance);

// The EXIF orientation of a JPEG file, 0 when it has no readable tag.
int StoredOrientation(const Bytes& jpeg);

}  // namespace pavonix::test
