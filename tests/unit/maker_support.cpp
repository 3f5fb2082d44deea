#include "tests/unit/maker_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/common/jpeg_encoder.h"

namespace pavonix::test {
namespace {

struct Tiff {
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
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    if (type == 3 && count == 1) {
      U16(value);
      U16(0);
    } else {
      U32(value);
    }
  }
  void PatchU32(size_t at, uint32_t v) {
    Tiff t{big, {}};
    t.U32(v);
    std::copy(t.out.begin(), t.out.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  }
};

Bitmap Plain(int32_t width, int32_t height, Color colour) {
  Bitmap b(width, height);
  b.Fill(colour);
  return b;
}

}  // namespace

Bytes CameraExifPayload(const CameraExif& exif) {
  Tiff t{exif.bigEndian, {}};
  const uint8_t order = exif.bigEndian ? 'M' : 'I';
  t.out = {order, order};
  t.U16(42);
  t.U32(8);
  // IFD0: orientation, DateTime, the Exif pointer; then the next IFD's offset.
  const uint16_t ifd0Count = (exif.orientation > 0) + !exif.dateTime.empty() + 1;
  t.U16(ifd0Count);
  const uint32_t ifd0End = 8 + 2 + 12 * ifd0Count + 4;
  const uint32_t dateTimeAt = ifd0End;
  const uint32_t exifAt = dateTimeAt + (exif.dateTime.empty() ? 0 : 20);
  const uint32_t exifEnd = exifAt + 2 + 12 * (!exif.dateTimeOriginal.empty()) + 4;
  const uint32_t originalAt = exifEnd;
  const uint32_t ifd1At = originalAt + (exif.dateTimeOriginal.empty() ? 0 : 20);
  if (exif.orientation > 0) t.Entry(0x0112, 3, 1, static_cast<uint32_t>(exif.orientation));
  if (!exif.dateTime.empty()) t.Entry(0x0132, 2, 20, dateTimeAt);
  t.Entry(0x8769, 4, 1, exifAt);
  t.U32(exif.thumbnail.empty() ? 0 : ifd1At);
  auto text = [&](const std::string& s) {
    std::string padded = s;
    padded.resize(19, ' ');
    t.out.insert(t.out.end(), padded.begin(), padded.end());
    t.out.push_back(0);
  };
  if (!exif.dateTime.empty()) text(exif.dateTime);
  t.U16(exif.dateTimeOriginal.empty() ? 0 : 1);
  if (!exif.dateTimeOriginal.empty()) t.Entry(0x9003, 2, 20, originalAt);
  t.U32(0);
  if (!exif.dateTimeOriginal.empty()) text(exif.dateTimeOriginal);
  if (!exif.thumbnail.empty()) {
    const uint32_t thumbAt = ifd1At + 2 + 2 * 12 + 4;
    t.U16(2);
    t.Entry(0x0201, 4, 1, thumbAt);
    t.Entry(0x0202, 4, 1, static_cast<uint32_t>(exif.thumbnail.size()));
    t.U32(0);
    t.out.insert(t.out.end(), exif.thumbnail.begin(), exif.thumbnail.end());
  }
  Bytes payload = std::move(t.out);
  const uint8_t prefix[] = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.begin(), prefix, prefix + sizeof prefix);
  return payload;
}

Bytes CameraJpeg(int32_t width, int32_t height, Color colour, const CameraExif& exif, int quality) {
  return tools::EncodeJpeg(Plain(width, height, colour), quality, {{0xE1, CameraExifPayload(exif)}});
}

Bytes JpegOf(const Bitmap& picture, const std::vector<std::pair<uint8_t, Bytes>>& markers, int quality) {
  std::vector<tools::JpegMarker> kept;
  for (const auto& [marker, payload] : markers) kept.push_back({marker, payload});
  return tools::EncodeJpeg(picture, quality, kept);
}

Bytes PlainJpeg(int32_t width, int32_t height, Color colour, int quality) {
  return tools::EncodeJpeg(Plain(width, height, colour), quality);
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace pavonix::test
