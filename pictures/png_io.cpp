#include "pictures/png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "paths/utf8_names.h"
#include "pictures/picture_error.h"

namespace pavonix::pictures {
namespace {

// Deflate, the PNG compression, gives at most 258 bytes for the two codes of one
// match, and a code takes at least one bit: 1032 bytes out for one byte in.
constexpr uint64_t kDeflateMostBytesPerByte = 1032;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The bytes libpng must inflate for the picture that the header (IHDR, which
// libpng has checked and always comes first) declares: every row of every
// interlace pass with its filter byte.
uint64_t DeclaredImageBytes(std::span<const uint8_t> data) {
  if (data.size() < 33 || std::memcmp(&data[12], "IHDR", 4) != 0) return UINT64_MAX;
  const uint64_t width = BigEndian32(&data[16]), height = BigEndian32(&data[20]);
  const int bitDepth = data[24], colourType = data[25], interlace = data[28];
  const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const uint64_t bitsPerPixel = uint64_t(channels) * bitDepth;
  const auto passBytes = [&](uint64_t w, uint64_t h) { return w == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8); };
  if (interlace == 0) return passBytes(width, height);
  // Adam7: the passes start at these columns and rows and step by these amounts.
  static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t bytes = 0;
  for (const auto& p : kPass) {
    const uint64_t w = width > uint64_t(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const uint64_t h = height > uint64_t(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
    bytes += passBytes(w, h);
  }
  return bytes;
}

// The compressed picture data the file holds: the IDAT chunks, as far as the
// file goes.
uint64_t ImageDataBytes(std::span<const uint8_t> data) {
  uint64_t bytes = 0;
  for (size_t at = 8; data.size() - at >= 8;) {
    const uint64_t length = BigEndian32(&data[at]);
    const bool idat = std::memcmp(&data[at + 4], "IDAT", 4) == 0;
    const uint64_t left = data.size() - at - 8;
    if (idat) bytes += length < left ? length : left;
    if (length + 4 >= left || std::memcmp(&data[at + 4], "IEND", 4) == 0) break;
    at += 8 + static_cast<size_t>(length) + 4;
  }
  return bytes;
}

// True when a chunk other than the picture data declares more bytes than the
// file holds: libpng takes the memory a chunk declares before it reads it (a
// file of 150 bytes may ask for 2 GB that way), and fails on it afterwards.
bool ChunkRunsPastTheEnd(std::span<const uint8_t> data) {
  for (size_t at = 8; data.size() - at >= 8;) {
    const uint64_t length = BigEndian32(&data[at]);
    const bool idat = std::memcmp(&data[at + 4], "IDAT", 4) == 0;
    if (length + 12 > data.size() - at) return !idat;
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

}  // namespace

void WritePng(const std::string& path, const Bitmap& bitmap) {
  if (bitmap.IsEmpty()) throw PictureError(path, "cannot write an empty picture");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  // The bitmap's bytes run blue, green, red: libpng swaps them into RGB.
  image.format = PNG_FORMAT_BGR;
  // Opened here rather than by libpng, which takes names in the ANSI code page on Windows.
  std::FILE* file = OpenFileUtf8(path, "wb");
  if (file == nullptr) throw PictureError(path, "cannot write the PNG file (cannot create it)");
  const bool written = png_image_write_to_stdio(&image, file, 0, bitmap.Data(),
                                                static_cast<png_int_32>(bitmap.Stride()), nullptr) != 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const std::string why = !written && image.message[0] ? image.message : "write failed";
    png_image_free(&image);
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(path), ignored);
    throw PictureError(path, "cannot write the PNG file (" + why + ")");
  }
}

bool LooksLikePng(const std::vector<uint8_t>& data) {
  return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

Bitmap ReadPng(std::span<const uint8_t> data, const std::string& name) {
  if (data.size() >= 8 && ChunkRunsPastTheEnd(data)) {
    throw PictureError(name, "broken PNG picture (a part of it runs past the end of the file)");
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    throw PictureError(name, std::string("not a readable PNG picture (") + image.message + ")");
  }
  // Refuse before allocating what a broken header asks for: more pixels than a
  // bitmap may hold, or more than the file's compressed data can describe (a
  // few hundred bytes may declare 40000 x 40000 pixels, and libpng only finds the
  // data missing after the bitmap was made).
  constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
  const std::string declared = std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
  if (image.width == 0 || image.height == 0 || image.width > INT32_MAX / 4 || image.height > INT32_MAX / 4 ||
      uint64_t{image.width} * image.height > kMaxPixels) {
    png_image_free(&image);
    throw PictureError(name, "the PNG picture is too large: " + declared);
  }
  if (DeclaredImageBytes(data) > kDeflateMostBytesPerByte * ImageDataBytes(data)) {
    png_image_free(&image);
    throw PictureError(name, "the PNG picture is too large for its data: " + declared + " in " +
                                   std::to_string(data.size()) + " bytes");
  }
  image.format = PNG_FORMAT_BGR;
  Bitmap bitmap(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  bitmap.Fill(Color{});
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, bitmap.Data(), static_cast<png_int_32>(bitmap.Stride()), nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    throw PictureError(name, "broken PNG picture (" + why + ")");
  }
  return bitmap;
}

}  // namespace pavonix::pictures
