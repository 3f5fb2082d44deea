// Picture helpers shared by the tests of the pictures room, the tools, the
// authoring library and the Maker (natively and in the Maker's Wine tests):
// Exif segments as cameras write them, JPEG files that carry them, and
// comparisons that allow for JPEG's loss.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/bitmap.h"

namespace pavonix::test {

using Bytes = std::vector<uint8_t>;

// What a camera writes into its Exif segment, as far as the tests need it.
struct CameraExif {
  bool bigEndian = false;
  int orientation = 0;             // 0: no tag
  std::string dateTime;            // IFD0 DateTime; empty: none
  std::string dateTimeOriginal;    // Exif DateTimeOriginal; empty: none
  Bytes thumbnail;                 // JPEG in IFD1; empty: none
  std::string make;                // IFD0 Make, at most 7 characters; empty: none
};

// The APP1 payload ("Exif\0\0" and the TIFF data): IFD0 with its entries in
// tag order (Make, Orientation, DateTime, the Exif sub-IFD pointer) and the
// values that do not fit an entry after it, the Exif sub-IFD, and IFD1 with the
// thumbnail when there is one.
Bytes CameraExifPayload(const CameraExif& exif);

// An APP1 Exif payload whose IFD0 holds a camera make, the orientation (when
// orientation > 0) and an Exif sub-IFD pointer, in either byte order.
Bytes ExifPayload(int orientation, bool bigEndian);

// A JPEG of the picture (4:2:0) with the markers (marker byte, payload) after
// its start.
Bytes JpegOf(const Bitmap& picture, const std::vector<std::pair<uint8_t, Bytes>>& markers, int quality = 90);

// A photo of one colour with the Exif segment, as a camera writes it.
Bytes CameraJpeg(int32_t width, int32_t height, Color colour, const CameraExif& exif, int quality = 90);

// A JPEG of one colour without Exif.
Bytes PlainJpeg(int32_t width, int32_t height, Color colour, int quality = 90);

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
