// PNG behind the decoder interface: the pixels through png_io.h's reader (which
// has checks of its own on the data), the header and the chunks that describe
// the picture (IHDR, eXIf, iCCP) read here.
#include <zlib.h>

#include <cstring>
#include <span>

#include "pictures/colour_profile.h"
#include "pictures/picture_formats.h"
#include "pictures/png_io.h"

namespace pavonix::pictures::formats {
namespace {

// Real profiles are a few kilobytes; a few megabytes is room for any table.
constexpr size_t kMostProfileBytes = size_t{16} << 20;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// iCCP: the profile's name, a zero, the compression method (0: zlib), then the
// compressed profile.  False when it cannot be inflated within the bound.
bool InflateProfile(const uint8_t* chunk, size_t size, std::vector<uint8_t>& icc) {
  const void* zero = std::memchr(chunk, 0, size < 80 ? size : 80);
  if (zero == nullptr) return false;
  const size_t at = static_cast<const uint8_t*>(zero) - chunk + 2;
  if (at > size || chunk[at - 1] != 0) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(chunk + at);
  z.avail_in = static_cast<uInt>(size - at);
  int result = Z_OK;
  while (result == Z_OK) {
    if (icc.size() >= kMostProfileBytes) break;
    const size_t have = icc.size();
    icc.resize(have + 16384);
    z.next_out = icc.data() + have;
    z.avail_out = 16384;
    result = inflate(&z, Z_NO_FLUSH);
    icc.resize(icc.size() - z.avail_out);
  }
  inflateEnd(&z);
  return result == Z_STREAM_END;
}

class PngPicture : public PictureDecoder {
 public:
  PngPicture(const uint8_t* data, size_t size, const std::string& name) : data_(data, size), name_(name) {
    info_.format = PictureFormat::Png;
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) {
      throw PictureError(name, "not a readable PNG picture (no header)");
    }
    const uint32_t width = BigEndian32(data + 16), height = BigEndian32(data + 20);
    info_.size = {width > INT32_MAX ? -1 : int32_t(width), height > INT32_MAX ? -1 : int32_t(height)};
    for (size_t at = 8; size - at >= 12;) {
      const uint64_t length = BigEndian32(data + at);
      if (length > size - at - 12) break;
      const uint8_t* type = data + at + 4;
      const uint8_t* chunk = data + at + 8;
      if (std::memcmp(type, "eXIf", 4) == 0 && info_.exif.empty()) {
        info_.exif = ExifTiffBlock(chunk, static_cast<size_t>(length));
      } else if (std::memcmp(type, "iCCP", 4) == 0 && info_.colour.icc.empty()) {
        if (!InflateProfile(chunk, static_cast<size_t>(length), info_.colour.icc)) {
          info_.colour.icc.clear();
          info_.notes.push_back(kUnusableProfileNote);
        }
      } else if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
        // eXIf may follow the data; the profile may not.
        if (type[1] == 'E') break;
      }
      at += 12 + static_cast<size_t>(length);
    }
    info_.orientation = OrientationOfExif(info_.exif);
  }

  void Decode(Bitmap& bitmap) override { bitmap = ReadPng(data_, name_); }

 private:
  std::span<const uint8_t> data_;
  std::string name_;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenPng(const uint8_t* data, size_t size, const std::string& name) {
  return std::make_unique<PngPicture>(data, size, name);
}

}  // namespace pavonix::pictures::formats
