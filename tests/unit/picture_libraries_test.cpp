// Smoke tests of the libraries that read photos as people have them: each decodes a
// tiny fixture (tests/data/pictures, made by make-pictures there) and the pixels are
// where they should be.  The same program runs natively against Debian's libraries and
// under Wine against the static Windows builds of scripts/build-deps.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fonts/dejavu_sans.h"

namespace pavonix {
namespace {

// The whole file under PAVONIX_TEST_DATA/pictures is read; a missing or empty file adds a
// non-fatal failure and returns no bytes, so the decoder then reports its own error.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(PAVONIX_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) ADD_FAILURE() << "cannot read the fixture " << name;
  return bytes;
}

// Interleaved samples, three a pixel, of 8 bits (or 16 for deeper pictures).
struct Picture {
  int width = 0;
  int height = 0;
  // Bits per sample: 8, or 10 for the deep HEIF decode.
  int bits = 8;
  std::vector<int> samples;
  // Left empty on success; the tests assert it is empty before looking at pixels.
  std::string error;

  // Samples are interleaved R, G, B, so pixel (x, y) starts at (y * width + x) * 3; callers keep x
  // and y inside the picture.
  std::vector<int> At(int x, int y) const {
    const auto* p = &samples[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The colours of the quadrants fixtures, scaled to the picture's bit depth.
struct Probe {
  int x, y;
  int r, g, b;
};

// Expected colour and tolerance are both scaled from 8 bits to the picture's depth. At 10 bits the
// scale is 1023, so 220 becomes 220 * 1023 / 255 = 882 and a tolerance of 6 becomes 24.
testing::AssertionResult Near(const Picture& picture, const Probe& probe, int tolerance) {
  const int scale = (1 << picture.bits) - 1;
  const std::vector<int> got = picture.At(probe.x, probe.y);
  const int want[3] = {probe.r * scale / 255, probe.g * scale / 255, probe.b * scale / 255};
  for (int c = 0; c < 3; ++c) {
    if (std::abs(got[c] - want[c]) > tolerance * scale / 255) {
      return testing::AssertionFailure() << "pixel (" << probe.x << "," << probe.y << "): expected about ("
                                         << want[0] << "," << want[1] << "," << want[2] << "), got (" << got[0]
                                         << "," << got[1] << "," << got[2] << ")";
    }
  }
  return testing::AssertionSuccess();
}

// Each libheif step runs only if the previous one returned heif_error_Ok; the first failure's
// message ends up in error, and every object is released on both paths.
Picture DecodeHeif(const std::vector<uint8_t>& file, bool deep) {
  Picture out;
  heif_init(nullptr);
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  // Without a copy, context reads straight from file, which outlives it because context is freed
  // before returning.
  heif_error e = heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr);
  if (e.code == heif_error_Ok) e = heif_context_get_primary_image_handle(context, &handle);
  if (e.code == heif_error_Ok) {
    // Deep pictures are asked for as two little-endian bytes per sample, others as one byte per
    // sample.
    e = heif_decode_image(handle, &image, heif_colorspace_RGB,
                          deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB, nullptr);
  }
  if (e.code == heif_error_Ok) {
    out.width = heif_image_get_width(image, heif_channel_interleaved);
    out.height = heif_image_get_height(image, heif_channel_interleaved);
    out.bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < out.height; ++y) {
      // Rows are addressed by stride, which can be wider than the row's samples.
      const uint8_t* row = plane + static_cast<size_t>(y) * stride;
      for (int i = 0; i < out.width * 3; ++i) {
        // For deep pictures each sample is its low byte plus its high byte shifted by 8; bytes
        // 0x72, 0x03 give 882.
        out.samples.push_back(deep ? row[2 * i] | row[2 * i + 1] << 8 : row[i]);
      }
    }
  } else {
    out.error = e.message;
  }
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  heif_deinit();
  return out;
}

Picture DecodeWebp(const std::vector<uint8_t>& file) {
  Picture out;
  // On success WebPDecodeRGB sets width and height and returns a buffer the caller must release
  // with WebPFree.
  uint8_t* rgb = WebPDecodeRGB(file.data(), file.size(), &out.width, &out.height);
  if (rgb == nullptr) {
    out.error = "WebPDecodeRGB failed";
    return out;
  }
  out.samples.assign(rgb, rgb + static_cast<size_t>(out.width) * out.height * 3);
  WebPFree(rgb);
  return out;
}

// One probe in each quadrant of a 64x48 picture, at (16, 12), (48, 12), (16, 36) and (48, 36).
const Probe kQuadrants[] = {
    {16, 12, 220, 40, 40}, {48, 12, 40, 200, 60}, {16, 36, 40, 60, 220}, {48, 36, 200, 200, 200}};

TEST(PictureLibraries, HeifDecodesHevcAndAv1WithBuiltInDecoders) {
  EXPECT_TRUE(heif_have_decoder_for_format(heif_compression_HEVC));
  EXPECT_TRUE(heif_have_decoder_for_format(heif_compression_AV1));
  const heif_decoder_descriptor* decoders[16];
  // At most 16 decoders are listed; count is how many were filled in.
  const int count = heif_get_decoder_descriptors(heif_compression_undefined, decoders, 16);
  std::string names;
  for (int i = 0; i < count; ++i) names += std::string(i ? ", " : "") + heif_decoder_descriptor_get_id_name(decoders[i]);
  std::printf("libheif %s, decoders: %s\n", heif_get_version(), names.c_str());
}

struct StillCase {
  const char* file;
  int tolerance;  // per 8-bit sample
};

// gtest prints the parameter as its file name in test output.
void PrintTo(const StillCase& c, std::ostream* os) { *os << c.file; }

class Stills : public testing::TestWithParam<StillCase> {};

TEST_P(Stills, DecodeToTheQuadrants) {
  const StillCase& c = GetParam();
  const std::string name = c.file;
  // The decoder is chosen from the name: a .webp suffix goes to libwebp, anything else to libheif,
  // deep when the name contains 10bit.
  const bool webp = name.ends_with(".webp");
  const bool deep = name.find("10bit") != std::string::npos;
  const Picture picture = webp ? DecodeWebp(Fixture(name)) : DecodeHeif(Fixture(name), deep);
  ASSERT_EQ(picture.error, "");
  ASSERT_EQ(picture.width, 64);
  ASSERT_EQ(picture.height, 48);
  // WebP pictures keep Picture's default of 8 bits.
  EXPECT_EQ(picture.bits, deep ? 10 : 8);
  for (const Probe& probe : kQuadrants) EXPECT_TRUE(Near(picture, probe, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(PictureLibraries, Stills,
                         testing::Values(StillCase{"quadrants.heic", 6}, StillCase{"quadrants.avif", 6},
                                         StillCase{"quadrants-10bit.avif", 6}, StillCase{"quadrants-lossy.webp", 6},
                                         StillCase{"quadrants-lossless.webp", 0}),
                         [](const testing::TestParamInfo<StillCase>& info) {
                           // gtest accepts only letters, digits and underscores in parameter
                           // names, so quadrants-10bit.avif becomes quadrants_10bit_avif.
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Phones store a photo as a grid of 512x512 tiles, cropped to the photo's size.
TEST(PictureLibraries, HeicGridOfTilesIsJoinedAndCropped) {
  const Picture picture = DecodeHeif(Fixture("grid-2x2.heic"), false);
  ASSERT_EQ(picture.error, "");
  ASSERT_EQ(picture.width, 1000);
  ASSERT_EQ(picture.height, 800);
  // (511, 511) is the last pixel of the first 512x512 tile and (999, 799) the last pixel kept
  // after cropping.
  const Probe probes[] = {{250, 200, 220, 40, 40},  {750, 200, 40, 200, 60},  {250, 600, 40, 60, 220},
                          {750, 600, 200, 200, 200}, {511, 511, 220, 40, 40}, {999, 799, 200, 200, 200}};
  for (const Probe& probe : probes) EXPECT_TRUE(Near(picture, probe, 6));
}

TEST(PictureLibraries, AnimatedWebpGivesItsFirstFrame) {
  const std::vector<uint8_t> file = Fixture("animated.webp");
  const WebPData data{file.data(), file.size()};
  WebPAnimDecoderOptions options;
  ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
  // RGBA output means four bytes a pixel; the loop below keeps three and drops every fourth.
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  ASSERT_NE(decoder, nullptr);
  WebPAnimInfo info;
  ASSERT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
  EXPECT_EQ(info.frame_count, 2u);
  ASSERT_EQ(info.canvas_width, 64u);
  ASSERT_EQ(info.canvas_height, 48u);
  uint8_t* rgba = nullptr;
  int timestamp = 0;
  ASSERT_TRUE(WebPAnimDecoderGetNext(decoder, &rgba, &timestamp));
  Picture picture{64, 48};
  for (int i = 0; i < 64 * 48 * 4; ++i) {
    if (i % 4 != 3) picture.samples.push_back(rgba[i]);
  }
  for (const Probe& probe : kQuadrants) EXPECT_TRUE(Near(picture, probe, 0));
  // The frame buffer belongs to the decoder, so the probes run before it is deleted.
  WebPAnimDecoderDelete(decoder);
}

// The PNG's first pixel and its embedded ICC profile, read with libpng.
struct TaggedPixel {
  std::vector<uint8_t> profile;
  uint8_t rgb[3] = {};
};

TaggedPixel ReadTaggedPng(const std::vector<uint8_t>& file) {
  struct Reader {
    const std::vector<uint8_t>* file;
    size_t position;
  } reader{&file, 0};
  TaggedPixel out;
  std::vector<uint8_t> row;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A png_error, including the truncation check below, longjmps here; the structs are freed and an
  // empty TaggedPixel is returned, which the caller's profile check catches.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return TaggedPixel{};
  }
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    // position never exceeds the file's size, so the subtraction cannot wrap.
    if (length > r->file->size() - r->position) png_error(p, "truncated");
    std::copy_n(r->file->data() + r->position, length, data);
    r->position += length;
  });
  png_read_info(png, info);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  // The profile is copied because its bytes belong to libpng and are freed with the read struct.
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length)) out.profile.assign(profile, profile + length);
  row.resize(png_get_rowbytes(png, info));
  // Only the first row is read; for 8-bit RGB its first three bytes are the first pixel.
  png_read_row(png, row.data(), nullptr);
  std::copy_n(row.data(), 3, out.rgb);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

// Adobe RGB (200,120,40) is (224,121,25) in sRGB (the reference: Pillow's ImageCms).
TEST(PictureLibraries, LittleCmsConvertsAdobeRgbToSrgb) {
  const TaggedPixel tagged = ReadTaggedPng(Fixture("adobe-rgb.png"));
  ASSERT_FALSE(tagged.profile.empty());
  ASSERT_EQ(std::vector<int>(tagged.rgb, tagged.rgb + 3), (std::vector<int>{200, 120, 40}));
  cmsHPROFILE adobe = cmsOpenProfileFromMem(tagged.profile.data(), static_cast<cmsUInt32Number>(tagged.profile.size()));
  ASSERT_NE(adobe, nullptr);
  EXPECT_EQ(cmsGetColorSpace(adobe), cmsSigRgbData);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // Both sides are 8-bit interleaved RGB with the perceptual intent and no flags.
  cmsHTRANSFORM transform = cmsCreateTransform(adobe, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(transform, nullptr);
  uint8_t out[3] = {};
  cmsDoTransform(transform, tagged.rgb, out, 1);
  // A 1x1 Picture lets Near compare the converted pixel with a tolerance of 1.
  Picture picture{1, 1};
  picture.samples.assign(out, out + 3);
  EXPECT_TRUE(Near(picture, Probe{0, 0, 224, 121, 25}, 1));
  cmsDeleteTransform(transform);
  cmsCloseProfile(srgb);
  cmsCloseProfile(adobe);
}

// The compiled-in DejaVu Sans renders the same glyph on every platform.
TEST(PictureLibraries, FreeTypeRendersAGlyphOfTheCompiledInFont) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::span<const uint8_t> font = DejaVuSansBytes();
  FT_Face face = nullptr;
  // FreeType reads the face straight from font's memory, which must stay valid until the face is
  // done.
  ASSERT_EQ(FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face), 0);
  EXPECT_STREQ(face->family_name, "DejaVu Sans");
  EXPECT_STREQ(face->style_name, "Book");
  // A width of 0 takes the same 32 pixels as the height.
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
  // FT_LOAD_RENDER also rasterises the glyph into an 8-bit coverage bitmap.
  ASSERT_EQ(FT_Load_Char(face, 0xC5 /* Å */, FT_LOAD_RENDER), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
  // Advances are 26.6 fixed point, so 22 * 64 is 22 whole pixels.
  EXPECT_EQ(face->glyph->advance.x, 22 * 64);
  ASSERT_EQ(bitmap.width, 22u);
  ASSERT_EQ(bitmap.rows, 30u);
  EXPECT_EQ(face->glyph->bitmap_top, 30);
  // The coverage itself, through a hash (FNV-1a, row by row): Debian's FreeType and the
  // Windows build render the compiled-in font to the same bytes.
  uint32_t hash = 2166136261u;
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    // Rows are stepped by pitch, since a bitmap row can be padded past its width.
    for (unsigned x = 0; x < bitmap.width; ++x) hash = (hash ^ bitmap.buffer[y * bitmap.pitch + x]) * 16777619u;
  }
  EXPECT_EQ(hash, 0x45fe28f6u) << "the glyph's coverage changed: another FreeType version or other options";
  // The face is released before the library that owns it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace pavonix
