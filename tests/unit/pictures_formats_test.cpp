// The decoder interface over every format, on files made by the reference
// encoders (tests/data/pictures, see make-pictures there): the format is told by
// the content, the size and colours come out where they should, HEIF's rotation
// and mirroring give an upright picture, and what the user should know is noted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "pictures/picture_decoder.h"

namespace pavonix::pictures {
namespace {

// Reads a fixture from the test data's pictures folder. A file that cannot be opened gives an
// empty vector. That is recorded as a non-fatal failure and the empty bytes are returned, so the
// test goes on and its later checks fail as well.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(PAVONIX_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) ADD_FAILURE() << "cannot read the fixture " << name;
  return bytes;
}

// A point of the decoded picture and the colour expected there.
struct Probe {
  int x, y;
  Color colour;
};

// Colours are written blue, green, red, as the layout tests' Darkened builds them, so kRed has 220
// in its red channel.
constexpr Color kRed{40, 40, 220}, kGreen{60, 200, 40}, kBlue{220, 60, 40}, kGrey{200, 200, 200};

// The tolerance is the largest difference allowed in each channel at each probe; 0 means exact, as
// for lossless WebP. The notes must equal the picture's notes in full, order included.
struct FormatCase {
  const char* file;
  PictureFormat format;
  PictureSize size;
  std::vector<Probe> probes;
  int tolerance;
  std::vector<std::string> notes;
};

// Lets gtest name a failing case by its file instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }

// The middles of the four 32 x 24 quarters of a 64 x 48 picture, e.g. (16, 12) for the top-left
// one.
const std::vector<Probe> kQuadrants = {{16, 12, kRed}, {48, 12, kGreen}, {16, 36, kBlue}, {48, 36, kGrey}};

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, DecodeToTheirSizeAndColours) {
  const FormatCase& c = GetParam();
  const std::vector<uint8_t> data = Fixture(c.file);
  // The format is judged from the bytes alone, then checked again as ReadPicture reports it.
  EXPECT_EQ(SniffPicture(data.data(), data.size()), c.format);
  Picture picture;
  ASSERT_NO_THROW(picture = ReadPicture(data, c.file));
  EXPECT_EQ(picture.info.format, c.format);
  // The size is asserted first, so the probes below never read outside a bitmap of the wrong size.
  ASSERT_EQ(picture.pixels.Width(), c.size.width);
  ASSERT_EQ(picture.pixels.Height(), c.size.height);
  EXPECT_EQ(picture.info.size, c.size);
  EXPECT_EQ(picture.info.notes, c.notes);
  for (const Probe& p : c.probes) {
    const Color got = picture.pixels.Pixel(p.x, p.y);
    EXPECT_LE(std::abs(got.R - p.colour.R), c.tolerance) << "at " << p.x << "," << p.y;
    EXPECT_LE(std::abs(got.G - p.colour.G), c.tolerance) << "at " << p.x << "," << p.y;
    EXPECT_LE(std::abs(got.B - p.colour.B), c.tolerance) << "at " << p.x << "," << p.y;
  }
}

// Compared as the whole notes list of the animated case.
const std::string kAnimated = "animated WebP: the first frame is used";

// In the turned grid the top-right quarter comes to the top left: a quarter turn anticlockwise,
// 1000 x 800 becoming 800 x 1000. The probe at (999, 799) checks the crop's last pixel.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Formats,
    testing::Values(
        FormatCase{"quadrants.heic", PictureFormat::Heif, {64, 48}, kQuadrants, 12, {}},
        FormatCase{"quadrants.avif", PictureFormat::Avif, {64, 48}, kQuadrants, 12, {}},
        FormatCase{"quadrants-10bit.avif", PictureFormat::Avif, {64, 48}, kQuadrants, 12, {}},
        FormatCase{"quadrants-12bit.avif", PictureFormat::Avif, {64, 48}, kQuadrants, 12, {}},
        FormatCase{"quadrants-lossy.webp", PictureFormat::Webp, {64, 48}, kQuadrants, 12, {}},
        FormatCase{"quadrants-lossless.webp", PictureFormat::Webp, {64, 48}, kQuadrants, 0, {}},
        FormatCase{"animated.webp", PictureFormat::Webp, {64, 48}, kQuadrants, 0, {kAnimated}},
        // Phones' grids of tiles, cropped; turned and mirrored by their properties.
        FormatCase{"grid-2x2.heic",
                   PictureFormat::Heif,
                   {1000, 800},
                   {{250, 250, kRed}, {750, 250, kGreen}, {250, 650, kBlue}, {750, 650, kGrey}, {999, 799, kGrey}},
                   12,
                   {}},
        FormatCase{"grid-turned.heic",
                   PictureFormat::Heif,
                   {800, 1000},
                   {{250, 250, kGreen}, {650, 250, kGrey}, {250, 750, kRed}, {650, 750, kBlue}},
                   12,
                   {}},
        FormatCase{"grid-mirrored.heic",
                   PictureFormat::Heif,
                   {1000, 800},
                   {{250, 250, kGreen}, {750, 250, kRed}, {250, 650, kGrey}, {750, 650, kBlue}},
                   12,
                   {}}),
    [](const testing::TestParamInfo<FormatCase>& info) {
      // Test names may hold only letters, digits and underscores, so "quadrants-10bit.avif"
      // becomes "quadrants_10bit_avif".
      std::string name = info.param.file;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The Exif data comes out as its raw TIFF block from every container, and its
// orientation turns the picture, except in HEIF, whose own properties rule.
TEST(Formats, ExifFromEveryContainerAndItsOrientation) {
  // Orientation is the Exif value expected; 6 and 8 both give a 64 x 48 picture as 48 x 64, while
  // 1 leaves it as it is.
  struct Case {
    const char* file;
    int orientation;
    PictureSize upright;
    Color topLeft;  // of the upright picture
  };
  for (const Case& c : {Case{"sideways.webp", 6, {48, 64}, kBlue}, Case{"sideways.png", 8, {48, 64}, kGreen},
                        Case{"dated.heic", 1, {64, 48}, kRed}}) {
    const std::vector<uint8_t> data = Fixture(c.file);
    const Picture picture = ReadPicture(data, c.file);
    EXPECT_EQ(picture.info.orientation, c.orientation) << c.file;
    ASSERT_GE(picture.info.exif.size(), 8u) << c.file;
    const std::string head(picture.info.exif.begin(), picture.info.exif.begin() + 4);
    // A TIFF block opens with its byte order and then 42 ('*'), little-endian "II*\0" or
    // big-endian "MM\0*".
    EXPECT_TRUE(head == std::string("II*\0", 4) || head == std::string("MM\0*", 4)) << c.file;
    const std::string exif(picture.info.exif.begin(), picture.info.exif.end());
    // The date is looked for as plain text, which holds in either byte order.
    EXPECT_NE(exif.find("2019:07:14 10:00:00"), std::string::npos) << c.file;
    EXPECT_EQ(picture.pixels.Width(), c.upright.width) << c.file;
    EXPECT_EQ(picture.pixels.Height(), c.upright.height) << c.file;
    // Near the top-left corner; the three channel differences added together may be at most 30.
    const Color got = picture.pixels.Pixel(4, 4);
    EXPECT_LE(std::abs(got.R - c.topLeft.R) + std::abs(got.G - c.topLeft.G) + std::abs(got.B - c.topLeft.B), 30)
        << c.file;
  }
}

TEST(Formats, TheContentTellsTheFormatNotTheName) {
  const std::vector<uint8_t> webp = Fixture("quadrants-lossless.webp");
  // A WebP named as a JPEG is still read as WebP.
  const Picture picture = ReadPicture(webp, "holiday.jpg");
  EXPECT_EQ(picture.info.format, PictureFormat::Webp);
  try {
    // GIF bytes are no known format, so PictureError is expected, naming the file given. A missing
    // throw is recorded by ADD_FAILURE; any other exception type escapes and fails the test.
    ReadPicture(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "holiday.heic");
    ADD_FAILURE() << "a GIF taken";
  } catch (const PictureError& e) {
    EXPECT_EQ(e.Subject(), "holiday.heic");
    EXPECT_EQ(e.Reason(), "not a picture in a known format (JPEG, PNG, HEIF, AVIF or WebP)");
  }
}

}  // namespace
}  // namespace pavonix::pictures
