// The input is a PNG file handed to the tools (mpftool pack takes such files
// and makes JPEG slides of them).  Whatever the bytes, the reader either gives a
// picture or raises the tools' error naming the file; it never allocates more
// than the compressed data can describe, whether it reads the picture or not; a
// picture it gives encodes into a JPEG slide that the engine decodes at the
// same size.
//
// Every chunk's checksum is set right before reading, so that changed bytes
// reach the code behind libpng's checks instead of failing them.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "pictures/jpeg_encoder.h"
#include "pictures/png_io.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

// Deflate gives at most 1032 bytes for one, and a byte holds at most eight
// pixels (one bit each): a file of n bytes describes fewer than 8256 n pixels.
constexpr uint64_t kMostPixelsPerByte = 8 * 1032;

// A picture row takes at most 4 bytes a pixel (3 and the padding of a row of
// one); below a megabyte, what libpng and the bitmap need whatever the size.
constexpr uint64_t kMostBytesPerPixel = 4;
constexpr uint64_t kSmallAllocation = 1 << 20;

size_t largestAllocation = 0;
bool watching = false;

void WatchMalloc(const volatile void*, size_t size) {
  if (watching && size > largestAllocation) largestAllocation = size;
}
void IgnoreFree(const volatile void*) {}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void SetChecksums(std::vector<uint8_t>& png) {
  for (size_t at = 8; png.size() >= at + 12;) {
    const uint64_t length = BigEndian32(&png[at]);
    if (length > png.size() - at - 12) break;
    const uint8_t* typeAndData = &png[at + 4];
    const uint32_t crc = static_cast<uint32_t>(crc32(0, typeAndData, static_cast<uInt>(4 + length)));
    uint8_t* field = &png[at + 8 + length];
    for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

// Encoding every picture would spend the run in the JPEG encoder; small ones
// cover the path.
constexpr uint64_t kMostPixelsToEncode = 64 * 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(WatchMalloc, IgnoreFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  std::vector<uint8_t> bytes(data, data + size);
  SetChecksums(bytes);
  Bitmap picture;
  bool read = true;
  largestAllocation = 0;
  watching = true;
  try {
    picture = pictures::ReadPng(bytes, "in.png");
  } catch (const pictures::PictureError& e) {
    if (std::string(e.what()).rfind("in.png: ", 0) != 0) std::abort();
    read = false;
  }
  watching = false;
  if (largestAllocation > kSmallAllocation + kMostBytesPerPixel * kMostPixelsPerByte * size) std::abort();
  if (!read) return 0;
  if (!pictures::LooksLikePng(bytes) || picture.IsEmpty()) std::abort();
  const uint64_t pixels = static_cast<uint64_t>(picture.Width()) * picture.Height();
  if (pixels > kMostPixelsPerByte * size) std::abort();

  if (pixels <= kMostPixelsToEncode) {
    const std::vector<uint8_t> jpeg = pictures::EncodeJpeg(picture, 90);
    Bitmap slide;
    DecodeJpeg(jpeg.data(), jpeg.size(), slide);
    if (slide.Width() != picture.Width() || slide.Height() != picture.Height()) std::abort();
  }
  return 0;
}
