// The Exif details cameras write besides the orientation: the dates a photo
// was taken and changed, and where its stored thumbnail lies, in both byte
// orders and from broken data.
#include <gtest/gtest.h>

#include <string>

#include "pictures/exif_details.h"
#include "tests/unit/picture_support.h"

namespace pavonix::pictures {
namespace {

using test::Bytes;

// Where the stored thumbnail's bytes lie inside the file.
Bytes Slice(const Bytes& file, const ExifDetails& d) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(d.thumbnailOffset),
               file.begin() + static_cast<std::ptrdiff_t>(d.thumbnailOffset + d.thumbnailSize));
}

TEST(ExifDetails, ReadsDatesAndTheStoredThumbnailInBothByteOrders) {
  const Bytes thumbnail = test::PlainJpeg(32, 24, {0, 0, 255});
  struct Case {
    const char* label;
    test::CameraExif exif;
    std::string date;
    bool hasThumbnail;
  };
  const Case cases[] = {
      {"taken", {false, 1, "2020:01:01 00:00:00", "2019:07:04 09:30:15", thumbnail}, "2019:07:04 09:30:15", true},
      {"taken, big-endian", {true, 6, "", "2019:07:04 09:30:15", thumbnail}, "2019:07:04 09:30:15", true},
      {"changed only", {false, 0, "2020:01:01 00:00:00", "", {}}, "2020:01:01 00:00:00", false},
      {"a camera without a clock", {false, 0, "0000:00:00 00:00:00", "", {}}, "", false},
      {"not a date", {false, 0, "", "yesterday, noon", thumbnail}, "", true},
      {"nothing", {true, 0, "", "", {}}, "", false},
  };
  for (const Case& c : cases) {
    const Bytes file = test::CameraJpeg(64, 48, {1, 2, 3}, c.exif);
    const ExifDetails d = ReadExifDetails(file.data(), file.size());
    EXPECT_EQ(d.dateTaken, c.date) << c.label;
    EXPECT_EQ(d.thumbnailSize != 0, c.hasThumbnail) << c.label;
    if (c.hasThumbnail) {
      EXPECT_EQ(Slice(file, d), thumbnail) << c.label;
    }
  }
}

TEST(ExifDetails, ReadsNothingFromBrokenDataAndNeverPastIt) {
  test::CameraExif exif{false, 1, "2020:01:01 00:00:00", "2019:07:04 09:30:15",
                        test::PlainJpeg(16, 16, {0, 0, 0})};
  const Bytes whole = test::CameraJpeg(64, 48, {1, 2, 3}, exif);
  // Every cut of the file: the sanitizers watch every read.
  for (size_t size = 0; size < 700 && size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    const ExifDetails d = ReadExifDetails(cut.data(), cut.size());
    if (d.thumbnailSize != 0) {
      EXPECT_LE(d.thumbnailOffset + d.thumbnailSize, cut.size()) << size;
    }
  }
  // Offsets that point anywhere: every byte of the Exif data set to 0xFF in turn.
  const Bytes payload = test::CameraExifPayload(exif);
  for (size_t i = 6; i < 120 && i < payload.size(); ++i) {
    Bytes bent = whole;
    // The payload starts after SOI, the APP1 marker and its length.
    bent[4 + 2 + i] = 0xFF;
    const ExifDetails d = ReadExifDetails(bent.data(), bent.size());
    if (d.thumbnailSize != 0) {
      EXPECT_LE(d.thumbnailOffset + d.thumbnailSize, bent.size()) << i;
    }
  }
}

// The date a caption shows is DateTimeOriginal alone, read from the TIFF block
// that any format's Exif data comes down to: a photo with only the time it was
// last changed has no date taken.
TEST(ExifDetails, ReadsDateTimeOriginalFromTheTiffBlockAlone) {
  struct Case {
    const char* label;
    test::CameraExif exif;
    std::string date;
  };
  const Case cases[] = {
      {"taken", {false, 1, "2020:01:01 00:00:00", "2019:07:14 09:30:15", {}}, "2019:07:14 09:30:15"},
      {"taken, big-endian", {true, 6, "", "2019:07:14 09:30:15", {}}, "2019:07:14 09:30:15"},
      {"changed only", {false, 0, "2020:01:01 00:00:00", "", {}}, ""},
      {"a camera without a clock", {false, 0, "", "0000:00:00 00:00:00", {}}, ""},
      {"not a date", {true, 0, "", "14 July 2019, noon", {}}, ""},
  };
  for (const Case& c : cases) {
    const Bytes file = test::CameraJpeg(64, 48, {1, 2, 3}, c.exif);
    const Bytes tiff = JpegExifTiff(file.data(), file.size());
    ASSERT_GE(tiff.size(), 8u) << c.label;
    EXPECT_EQ(DateTimeOriginal(tiff.data(), tiff.size()), c.date) << c.label;
    // Every cut of the block: the sanitizers watch every read.
    for (size_t size = 0; size < tiff.size(); ++size) {
      const std::string cut = DateTimeOriginal(tiff.data(), size);
      EXPECT_TRUE(cut.empty() || cut == c.date) << c.label << ", cut at " << size;
    }
  }
  const Bytes plain = test::PlainJpeg(16, 16, {0, 0, 0});
  EXPECT_TRUE(JpegExifTiff(plain.data(), plain.size()).empty());
  const uint8_t notTiff[] = {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0};
  EXPECT_EQ(DateTimeOriginal(notTiff, sizeof notTiff), "");
}

}  // namespace
}  // namespace pavonix::pictures
