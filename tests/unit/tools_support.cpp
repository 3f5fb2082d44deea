/*
 * Builds the pictures and checks that the tools tests share. A small byte-order-aware writer lays
 * out a TIFF structure for the Exif payloads, and the tools' own encoder wraps a picture and its
 * markers into a JPEG file. A gradient picture makes any turn or mirror visible. Decoding, a
 * tolerant comparison and an orientation reader then let a test inspect the slides mpftool wrote.
 */
#include "tests/unit/tools_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/package/jpeg_decoder.h"
#include "tools/common/exif_orientation.h"
#include "tools/common/jpeg_encoder.h"

namespace pavonix::test {
namespace {

// Appends 16- and 32-bit values to out in the byte order of big: most significant byte first when
// big is true, least significant first otherwise.
struct TiffWriter {
  bool big;
  Bytes out;
  void U16(uint32_t v) {
    if (big) {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    } else {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  // A 32-bit value is written as two 16-bit halves, high half first only in big-endian. For
  // example, 0x00010002 gives 00 01 00 02 big-endian and 02 00 01 00 little-endian.
  void U32(uint32_t v) {
    if (big) {
      U16(v >> 16);
      U16(v & 0xFFFF);
    } else {
      U16(v & 0xFFFF);
      U16(v >> 16);
    }
  }
};

}  // namespace

// The 8-byte TIFF header (byte order mark, 42, IFD0 offset 8) is followed by IFD0: a count, 12
// bytes per entry and a 4-byte next-IFD offset. The Make text and the empty sub-IFD come after it.
// Entries stay in ascending tag order: 0x010F, 0x0112, 0x8769.
Bytes ExifPayload(int orientation, bool bigEndian) {
  TiffWriter t{bigEndian, {}};
  t.out = {static_cast<uint8_t>(bigEndian ? 'M' : 'I'), static_cast<uint8_t>(bigEndian ? 'M' : 'I')};
  t.U16(42);
  t.U32(8);
  const uint16_t entries = orientation > 0 ? 3 : 2;
  t.U16(entries);
  // With orientation there are 3 entries, so after = 8 + 2 + 36 + 4 = 50. Without it, after = 46.
  // The 8-byte make cannot fit in an entry's 4-byte value field, so it is stored here by offset.
  const uint32_t after = 8 + 2 + 12 * entries + 4;  // where the make's text goes
  t.U16(0x010F);  // Make, ASCII, 8 bytes: stored after the directory
  t.U16(2);
  t.U32(8);
  t.U32(after);
  if (orientation > 0) {
    // Orientation is type 3 with count 1. Its value takes the first two bytes of the four-byte
    // value field, and a zero pads the rest.
    t.U16(0x0112);
    t.U16(3);
    t.U32(1);
    t.U16(static_cast<uint32_t>(orientation));
    t.U16(0);
  }
  t.U16(0x8769);  // Exif sub-IFD, right after the make
  t.U16(4);
  t.U32(1);
  t.U32(after + 8);
  t.U32(0);  // no IFD1
  // Exactly the 8 bytes the Make entry counts: the text and its NUL padding.
  for (const char c : std::string("Camera\0\0", 8)) t.out.push_back(static_cast<uint8_t>(c));
  t.U16(0);  // an empty sub-IFD
  t.U32(0);
  Bytes payload;
  payload.reserve(6 + t.out.size());
  // The payload of an APP1 Exif segment starts with this 6-byte prefix, and the TIFF offsets above
  // count from the byte after it.
  for (const char c : std::string("Exif\0\0", 6)) payload.push_back(static_cast<uint8_t>(c));
  for (const uint8_t b : t.out) payload.push_back(b);
  return payload;
}

// Same quality as the helper's declaration promises; only the marker list is converted to the
// encoder's type.
Bytes JpegWith(const Bitmap& picture, const std::vector<std::pair<uint8_t, Bytes>>& markers) {
  std::vector<tools::JpegMarker> list;
  for (const auto& [marker, payload] : markers) list.push_back({marker, payload});
  return tools::EncodeJpeg(picture, 95, list);
}

Bitmap Landmarks(int32_t width, int32_t height) {
  Bitmap b(width, height);
  // Dividing by size minus one makes the last column and row reach 255; for example, width 48
  // gives 255 * 47 / 47 at x = 47. The max with 1 keeps a picture one pixel wide or high from
  // dividing by zero.
  const int32_t w = std::max(width - 1, 1), h = std::max(height - 1, 1);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      b.SetPixel(x, y, {static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h),
                        static_cast<uint8_t>(255 * x * y / (w * h))});
    }
  }
  return b;
}

// Uses the engine's own JPEG decoder, so the test sees the slide as the player would.
Bitmap Decoded(const Bytes& jpeg) {
  Bitmap b;
  DecodeJpeg(jpeg.data(), jpeg.size(), b);
  return b;
}

// A size mismatch is reported first, without comparing pixels. Otherwise the largest difference of
// any one channel is kept. Because the comparison is strict, the first pixel reaching it is the
// one reported.
std::string DescribeLooseDifference(const Bitmap& expected, const Bitmap& actual, int tolerance) {
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) + ", expected " +
           std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
  }
  int worst = 0, worstX = 0, worstY = 0;
  for (int32_t y = 0; y < expected.Height(); ++y) {
    for (int32_t x = 0; x < expected.Width(); ++x) {
      const Color e = expected.Pixel(x, y), a = actual.Pixel(x, y);
      const int d = std::max({std::abs(e.B - a.B), std::abs(e.G - a.G), std::abs(e.R - a.R)});
      if (d > worst) {
        worst = d;
        worstX = x;
        worstY = y;
      }
    }
  }
  if (worst <= tolerance) return "";
  const Color e = expected.Pixel(worstX, worstY), a = actual.Pixel(worstX, worstY);
  char text[120];
  std::snprintf(text, sizeof text, "differs by %d at (%d,%d): expected (%d,%d,%d), got (%d,%d,%d)", worst, worstX,
                worstY, e.B, e.G, e.R, a.B, a.G, a.R);
  return text;
}

// Only the first APP1 segment holding an Exif payload decides; any later one is not looked at. The
// result is 0 when that segment has no orientation tag, or when no such segment exists.
int StoredOrientation(const Bytes& jpeg) {
  for (const tools::JpegSegment& s : tools::MarkerSegments(jpeg.data(), jpeg.size())) {
    if (s.marker != 0xE1 || !tools::IsExifPayload(jpeg.data() + s.offset, s.size)) continue;
    const auto tag = tools::FindExifOrientation(jpeg.data() + s.offset, s.size);
    return tag ? tag->value : 0;
  }
  return 0;
}

}  // namespace pavonix::test
