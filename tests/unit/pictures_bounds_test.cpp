// Pictures small on disk that declare a huge size: the picture readers refuse
// them from the header, before they allocate anything of that size, while real
// pictures that compress as well as their format allows still pass.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "engine/package/errors.h"
#include "pictures/jpeg_lossless.h"
#include "pictures/png_io.h"
#include "tests/unit/picture_support.h"
#include "tests/unit/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace pavonix {
namespace {

using test::Bytes;

// The largest single allocation while work runs, where the sanitizer lets us
// watch them (the native build); nothing elsewhere.
std::optional<size_t> LargestAllocationDuring(const std::function<void()>& work) {
#if defined(__SANITIZE_ADDRESS__)
  static size_t largest = 0;
  static bool watching = false;
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t size) {
        if (watching && size > largest) largest = size;
      },
      [](const volatile void*) {}) != 0;
  if (installed) {
    largest = 0;
    watching = true;
    work();
    watching = false;
    return largest;
  }
#endif
  work();
  return std::nullopt;
}

void PutBigEndian(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBigEndian(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBigEndian(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// A non-interlaced PNG of the declared size whose picture data is the given
// compressed bytes, padded with a text chunk up to padTo bytes.
Bytes Png(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, const Bytes& idat,
          size_t padTo = 0) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", idat);
  const size_t rest = png.size() + 12 + 12;  // this text chunk and IEND
  if (padTo > rest) {
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(padTo - rest, 'x');
    PutChunk(png, "tEXt", text);
  }
  PutChunk(png, "IEND", {});
  return png;
}

// Rows of RGB noise, each with filter byte 0: data that hardly compresses.
Bytes NoiseRows(uint32_t width, uint32_t rows) {
  Bytes raw;
  uint32_t state = 12345;
  for (uint32_t y = 0; y < rows; ++y) {
    raw.push_back(0);
    for (uint32_t i = 0; i < 3 * width; ++i) {
      state = state * 1103515245 + 12345;
      raw.push_back(static_cast<uint8_t>(state >> 16));
    }
  }
  return raw;
}

// libpng takes the memory a chunk declares before reading it: a chunk that
// claims 1.9 GB in a file of 150 bytes is refused first.
TEST(PictureBounds, PngChunkLongerThanTheFileIsRefusedBeforeAllocating) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, 16);
  PutBigEndian(header, 12);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutBigEndian(png, 0x72000029);
  png.insert(png.end(), {'e', 'X', 'I', 'f', 'I', 'I', '*', 0, 8, 0, 0, 0});
  std::string message;
  const std::optional<size_t> largest = LargestAllocationDuring([&] {
    try {
      pictures::ReadPng(png, "long.png");
      ADD_FAILURE() << "read without an error";
    } catch (const pictures::PictureError& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "long.png: broken PNG picture (a part of it runs past the end of the file)");
  if (largest) {
    EXPECT_LT(*largest, 1u << 20) << "bytes in one allocation";
  }
}

TEST(PictureBounds, PngThatDeclaresMoreThanItsDataHoldsIsRefusedBeforeAllocating) {
  // The start of a real picture's data, as a cut or doctored file would hold it.
  const Bytes idat = Deflated(NoiseRows(50, 3));
  struct Case {
    const char* label;
    uint32_t width, height;
    std::string message;
  };
  const Case cases[] = {
      {"40000 x 40000, beyond any picture", 40000, 40000,
       "huge.png: the PNG picture is too large: 40000 x 40000 pixels"},
      {"16000 x 16000, within the pixel limit but not within 600 bytes", 16000, 16000,
       "huge.png: the PNG picture is too large for its data: 16000 x 16000 pixels in 600 bytes"},
      {"1 x 900000, thin", 1, 900000,
       "huge.png: the PNG picture is too large for its data: 1 x 900000 pixels in 600 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes png = Png(c.width, c.height, 8, 2, idat, 600);
    ASSERT_EQ(png.size(), 600u);
    std::string message;
    const std::optional<size_t> largest = LargestAllocationDuring([&] {
      try {
        pictures::ReadPng(png, "huge.png");
        ADD_FAILURE() << "read without an error";
      } catch (const pictures::PictureError& e) {
        message = e.what();
      }
    });
    EXPECT_EQ(message, c.message);
    if (largest) {
      EXPECT_LT(*largest, 1u << 20) << "bytes in one allocation";
    }
  }
}

TEST(PictureBounds, PngThatCompressesAsWellAsDeflateCanStillReads) {
  // A black 1-bit picture compresses close to deflate's best (about 1000 to 1),
  // the most any real file can; a noisy one hardly at all.
  struct Case {
    const char* label;
    uint32_t width, height;
    uint8_t bitDepth, colourType;
    Bytes raw;
  };
  Case cases[] = {
      {"black, 1 bit, 4000 x 3000", 4000, 3000, 1, 0, {}},
      {"black, RGB, 2000 x 1500", 2000, 1500, 8, 2, {}},
      {"noise, RGB, 300 x 200", 300, 200, 8, 2, NoiseRows(300, 200)},
  };
  cases[0].raw.assign(3000 * (1 + 500), 0);
  cases[1].raw.assign(1500 * (1 + 6000), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes png = Png(c.width, c.height, c.bitDepth, c.colourType, Deflated(c.raw));
    Bitmap picture;
    ASSERT_NO_THROW(picture = pictures::ReadPng(png, "real.png")) << png.size() << " bytes";
    EXPECT_EQ(picture.Width(), static_cast<int32_t>(c.width));
    EXPECT_EQ(picture.Height(), static_cast<int32_t>(c.height));
  }
}

TEST(PictureBounds, LosslessTurnOfAJpegThatDeclaresMoreThanItsDataHoldsIsRefusedBeforeAllocating) {
  // Mirrored: the one turn that libjpeg does in place, so nothing but the
  // coefficients themselves would have to be allocated.
  const Bytes photo = test::JpegOf(test::Landmarks(48, 32), {{0xE1, test::ExifPayload(2, false)}}, 95);
  const Bytes huge = test::WithDeclaredSize(photo, 16384, 16384);
  std::string message;
  const std::optional<size_t> largest = LargestAllocationDuring([&] {
    try {
      pictures::TurnUprightLosslessly(huge.data(), huge.size(), 2);
      ADD_FAILURE() << "turned without an error";
    } catch (const EJPEG& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "JPEG image too large for its data: 16384 x 16384 pixels in " + std::to_string(huge.size()) +
                         " bytes");
  if (largest) {
    EXPECT_LT(*largest, 1u << 20) << "bytes in one allocation";
  }
  // The photo itself still turns.
  EXPECT_TRUE(pictures::TurnUprightLosslessly(photo.data(), photo.size(), 2).has_value());
}

}  // namespace
}  // namespace pavonix
