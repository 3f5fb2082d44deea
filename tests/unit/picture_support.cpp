/*
 * Builds test inputs and checks for picture code. CameraExifPayload uses TiffWriter to lay out a
 * TIFF block: it works out every offset first, then writes the header, IFD0, the values too long
 * for an entry, the Exif sub-IFD and an optional IFD1 with a thumbnail, in that order. The JPEG
 * helpers pass such payloads to the encoder as markers. Landmarks, Decoded,
 * DescribeLooseDifference and StoredOrientation then let tests compare the decoded pixels and read
 * back the stored orientation.
 */
#include "tests/unit/picture_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/package/jpeg_decoder.h"
#include "pictures/exif_orientation.h"
#include "pictures/jpeg_encoder.h"

namespace pavonix::test {
namespace {

// TIFF data in either byte order.
struct TiffWriter {
  // When set, values are written most significant byte first, matching the 'M' byte-order mark;
  // otherwise least significant first, matching 'I'.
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
  void U32(uint32_t v) {
    if (big) {
      U16(v >> 16);
      U16(v & 0xFFFF);
    } else {
      U16(v & 0xFFFF);
      U16(v >> 16);
    }
  }
  // A directory entry; a single SHORT is stored in the entry, left-aligned.
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    // Type 3 is SHORT. A single SHORT takes the first two bytes of the four-byte value field and
    // is followed by two zero bytes, so in either byte order a reader finds it at the start of the
    // field.
    if (type == 3 && count == 1) {
      U16(value);
      U16(0);
    } else {
      U32(value);
    }
  }
  // ASCII text in a field of the given size, the rest filled with fill.
  void Text(const std::string& text, size_t size, char fill) {
    std::string padded = text;
    // Resizing also cuts longer text, so a make over 8 characters loses its tail, and one of
    // exactly 8 has no terminating NUL.
    padded.resize(size, fill);
    out.insert(out.end(), padded.begin(), padded.end());
  }
};

Bitmap Plain(int32_t width, int32_t height, Color colour) {
  Bitmap b(width, height);
  b.Fill(colour);
  return b;
}

}  // namespace

Bytes CameraExifPayload(const CameraExif& exif) {
  constexpr uint32_t kMakeBytes = 8, kDateBytes = 20;
  TiffWriter t{exif.bigEndian, {}};
  const uint8_t order = exif.bigEndian ? 'M' : 'I';
  t.out = {order, order};
  t.U16(42);
  t.U32(8);
  // IFD0: make, orientation, DateTime, the Exif pointer; then the next IFD's offset.
  const uint16_t ifd0Count = !exif.make.empty() + (exif.orientation > 0) + !exif.dateTime.empty() + 1;
  t.U16(ifd0Count);
  // IFD0 starts at offset 8 and holds a 2-byte count, 12 bytes per entry and a 4-byte next-IFD
  // offset. With 3 entries that is 8+2+36+4 = 50, so the make sits at 50 and, with no DateTime,
  // the Exif sub-IFD at 58.
  const uint32_t ifd0End = 8 + 2 + 12 * ifd0Count + 4;
  const uint32_t makeAt = ifd0End;
  const uint32_t dateTimeAt = makeAt + (exif.make.empty() ? 0 : kMakeBytes);
  const uint32_t exifAt = dateTimeAt + (exif.dateTime.empty() ? 0 : kDateBytes);
  // The sub-IFD holds at most the DateTimeOriginal entry. Empty, it is 2+4 bytes, so in the
  // example above originalAt is 64.
  const uint32_t exifEnd = exifAt + 2 + 12 * (!exif.dateTimeOriginal.empty()) + 4;
  const uint32_t originalAt = exifEnd;
  const uint32_t ifd1At = originalAt + (exif.dateTimeOriginal.empty() ? 0 : kDateBytes);
  if (!exif.make.empty()) t.Entry(0x010F, 2, kMakeBytes, makeAt);
  if (exif.orientation > 0) t.Entry(0x0112, 3, 1, static_cast<uint32_t>(exif.orientation));
  if (!exif.dateTime.empty()) t.Entry(0x0132, 2, kDateBytes, dateTimeAt);
  t.Entry(0x8769, 4, 1, exifAt);
  // IFD0's next-IFD offset links to IFD1 only when there is a thumbnail; 0 ends the chain.
  t.U32(exif.thumbnail.empty() ? 0 : ifd1At);
  // Dates are 19 characters and a NUL; the make is padded with NULs.
  auto date = [&](const std::string& s) {
    t.Text(s, kDateBytes - 1, ' ');
    t.out.push_back(0);
  };
  // The writes must follow the same order as the offsets computed above, or the entries would
  // point at the wrong bytes.
  if (!exif.make.empty()) t.Text(exif.make, kMakeBytes, '\0');
  if (!exif.dateTime.empty()) date(exif.dateTime);
  t.U16(exif.dateTimeOriginal.empty() ? 0 : 1);
  if (!exif.dateTimeOriginal.empty()) t.Entry(0x9003, 2, kDateBytes, originalAt);
  t.U32(0);
  if (!exif.dateTimeOriginal.empty()) date(exif.dateTimeOriginal);
  if (!exif.thumbnail.empty()) {
    // The thumbnail bytes come straight after IFD1: its count, two entries and next-IFD offset.
    const uint32_t thumbAt = ifd1At + 2 + 2 * 12 + 4;
    t.U16(2);
    t.Entry(0x0201, 4, 1, thumbAt);
    t.Entry(0x0202, 4, 1, static_cast<uint32_t>(exif.thumbnail.size()));
    t.U32(0);
    t.out.insert(t.out.end(), exif.thumbnail.begin(), exif.thumbnail.end());
  }
  Bytes payload = std::move(t.out);
  const uint8_t prefix[] = {'E', 'x', 'i', 'f', 0, 0};
  // The prefix goes in last, so all offsets stay relative to the TIFF header, which is where TIFF
  // readers count from.
  payload.insert(payload.begin(), prefix, prefix + sizeof prefix);
  return payload;
}

Bytes ExifPayload(int orientation, bool bigEndian) {
  CameraExif exif;
  exif.bigEndian = bigEndian;
  exif.orientation = orientation;
  exif.make = "Camera";
  return CameraExifPayload(exif);
}

Bytes JpegOf(const Bitmap& picture, const std::vector<std::pair<uint8_t, Bytes>>& markers, int quality) {
  std::vector<pictures::JpegMarker> kept;
  for (const auto& [marker, payload] : markers) kept.push_back({marker, payload});
  return pictures::EncodeJpeg(picture, quality, kept);
}

Bytes CameraJpeg(int32_t width, int32_t height, Color colour, const CameraExif& exif, int quality) {
  return pictures::EncodeJpeg(Plain(width, height, colour), quality, {{0xE1, CameraExifPayload(exif)}});
}

Bytes PlainJpeg(int32_t width, int32_t height, Color colour, int quality) {
  return pictures::EncodeJpeg(Plain(width, height, colour), quality);
}

Bitmap Landmarks(int32_t width, int32_t height) {
  Bitmap b(width, height);
  // Clamping to 1 avoids dividing by zero for pictures one pixel wide or high. With width 48, w is
  // 47, so the last column gets 255.
  const int32_t w = std::max(width - 1, 1), h = std::max(height - 1, 1);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      b.SetPixel(x, y, {static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h),
                        static_cast<uint8_t>(255 * x * y / (w * h))});
    }
  }
  return b;
}

Bitmap Decoded(const Bytes& jpeg) {
  Bitmap b;
  DecodeJpeg(jpeg.data(), jpeg.size(), b);
  return b;
}

std::string DescribeLooseDifference(const Bitmap& expected, const Bitmap& actual, int tolerance) {
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) + ", expected " +
           std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
  }
  int worst = 0, worstX = 0, worstY = 0;
  for (int32_t y = 0; y < expected.Height(); ++y) {
    for (int32_t x = 0; x < expected.Width(); ++x) {
      const Color e = expected.Pixel(x, y), a = actual.Pixel(x, y);
      // This is the largest of the three channel differences. Because the check is strictly
      // greater, the first pixel reaching the worst value is the one reported.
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

int StoredOrientation(const Bytes& jpeg) {
  // The first APP1 segment that is Exif decides the result; if it has no orientation tag, later
  // segments are not consulted.
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(jpeg.data(), jpeg.size())) {
    if (s.marker != 0xE1 || !pictures::IsExifPayload(jpeg.data() + s.offset, s.size)) continue;
    const auto tag = pictures::FindExifOrientation(jpeg.data() + s.offset, s.size);
    return tag ? tag->value : 0;
  }
  return 0;
}

}  // namespace pavonix::test
