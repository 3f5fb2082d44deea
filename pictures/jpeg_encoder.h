// JPEG files from 24-bit bitmaps, through libjpeg's compressor.
//
// Settings are fixed (4:2:0 YCbCr, the accurate integer DCT, optimised Huffman
// tables), so the same pixels and quality give the same bytes on every build.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/bitmap.h"

namespace pavonix::pictures {

// A marker segment to carry over into the new file: APPn or COM, payload
// without its length (at most 65533 bytes).
struct JpegMarker {
  uint8_t marker = 0;
  std::vector<uint8_t> data;
};

// Encodes the picture at quality 1 to 100, writing the markers right after the
// start of the file.  Without an Exif marker the file starts with a JFIF one.
// Raises EJPEG when libjpeg fails or memory runs out.
std::vector<uint8_t> EncodeJpeg(const Bitmap& picture, int quality, const std::vector<JpegMarker>& markers = {});

}  // namespace pavonix::pictures
