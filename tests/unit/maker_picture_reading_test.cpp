// Reading pictures for the Maker's list: the glance at a file's start, the
// full read that finds the pictures the show could not show, and the scale the
// previews are decoded at.  (The Exif details cameras write are read by the
// pictures room: pictures_exif_details_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <string>
#include <vector>

#include "engine/package/jpeg_decoder.h"
#include "engine/package/memory_file_access.h"
#include "maker/picture_reading.h"
#include "pictures/png_io.h"
#include "tests/unit/maker_support.h"
#include "tests/unit/test_support.h"

namespace pavonix::maker {
namespace {

using test::Bytes;

class Pictures : public ::testing::Test {
 protected:
  void Put(const std::string& path, Bytes bytes) { files_.SetFile(path, std::move(bytes)); }
  MemoryFileAccess files_;
  const PictureSize box_{96, 72};
};

TEST_F(Pictures, AGlanceGivesTheFactsAndTheCamerasThumbnail) {
  test::CameraExif exif{false, 6, "", "2021:02:03 04:05:06", test::PlainJpeg(160, 120, {0, 0, 255})};
  Put("photo.jpg", test::CameraJpeg(640, 480, {0, 255, 0}, exif));
  const PictureReading glance = GlanceAtPicture(files_, "photo.jpg", box_);
  EXPECT_EQ(glance.problem, "");
  EXPECT_EQ(glance.facts.size, (PictureSize{640, 480}));
  EXPECT_EQ(glance.facts.orientation, 6);
  EXPECT_EQ(glance.facts.dateTaken, "2021:02:03 04:05:06");
  // The thumbnail is the camera's (red), not the photo (green), fitted into the box.
  ASSERT_EQ(glance.thumbnail.Width(), 96);
  EXPECT_EQ(glance.thumbnail.Height(), 72);
  const Color c = glance.thumbnail.Pixel(48, 36);
  EXPECT_GT(c.R, 200);
  EXPECT_LT(c.G, 60);

  // Without a stored thumbnail: the facts only.  A PNG gives its size.
  Put("plain.jpg", test::PlainJpeg(300, 100, {0, 0, 0}));
  const PictureReading plain = GlanceAtPicture(files_, "plain.jpg", box_);
  EXPECT_EQ(plain.facts.size, (PictureSize{300, 100}));
  EXPECT_TRUE(plain.thumbnail.IsEmpty());
  Bitmap picture(50, 70);
  picture.Fill({1, 2, 3});
  EXPECT_EQ(GlanceAtPicture(files_, "missing.jpg", box_).problem, "the file cannot be opened");
}

TEST_F(Pictures, TheFullReadRefusesWhatTheShowCouldNotShow) {
  const Bytes good = test::PlainJpeg(640, 480, {200, 100, 50});
  // 40000 x 40000 pixels declared in a file of 600 bytes.
  Bytes huge = test::PlainJpeg(16, 16, {0, 0, 0});
  for (size_t i = 2; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      huge[i + 5] = 40000 >> 8;
      huge[i + 6] = 40000 & 0xFF;
      huge[i + 7] = 40000 >> 8;
      huge[i + 8] = 40000 & 0xFF;
      break;
    }
  }
  huge.resize(600, 0);
  // A frame of 7-bit samples, which no decoder of 8-bit pictures takes.
  Bytes damaged = good;
  for (size_t i = 2; i + 4 < damaged.size(); ++i) {
    if (damaged[i] == 0xFF && damaged[i + 1] == 0xC0) {
      damaged[i + 4] = 7;
      break;
    }
  }
  const std::string code = [](int c) { return "(JPEG error #" + std::to_string(c) + ")"; }(JERR_NO_SOI);
  struct Case {
    const char* label;
    Bytes file;
    std::string problem;
  };
  const Case cases[] = {
      {"good", good, ""},
      {"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3)),
       "the file is cut short: the end of the picture is missing"},
      {"40000 x 40000 in 600 bytes", huge, "JPEG image too large: 40000 x 40000 pixels"},
      {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a JPEG picture " + code},
      {"empty", Bytes{}, "the file is empty (JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + ")"},
      {"damaged", damaged, "a damaged JPEG picture (JPEG error #"},
  };
  for (const Case& c : cases) {
    Put("p.jpg", c.file);
    const PictureReading read = ReadPicture(files_, "p.jpg", box_);
    EXPECT_EQ(read.problem.substr(0, c.problem.size()), c.problem) << c.label << ": " << read.problem;
    EXPECT_EQ(read.problem.empty(), c.problem.empty()) << c.label << ": " << read.problem;
  }
  // Cut short only by its end marker, a picture has given every row: it shows whole.
  Put("p.jpg", Bytes(good.begin(), good.end() - 2));
  EXPECT_EQ(ReadPicture(files_, "p.jpg", box_).problem, "");
}

TEST_F(Pictures, TheFullReadMakesTheThumbnailFromThePicture) {
  test::CameraExif exif{false, 6, "", "2021:02:03 04:05:06", test::PlainJpeg(160, 120, {0, 0, 255})};
  Put("photo.jpg", test::CameraJpeg(1200, 800, {0, 255, 0}, exif));
  const PictureReading read = ReadPicture(files_, "photo.jpg", box_);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.facts.size, (PictureSize{1200, 800}));
  EXPECT_EQ(read.facts.orientation, 6);
  EXPECT_EQ(read.facts.dateTaken, "2021:02:03 04:05:06");
  ASSERT_EQ(read.thumbnail.Width(), 96);
  EXPECT_EQ(read.thumbnail.Height(), 64);
  EXPECT_GT(read.thumbnail.Pixel(48, 32).G, 200) << "the photo's own pixels, not the stored thumbnail's";

  Bitmap picture(50, 70);
  picture.Fill({1, 2, 3});
  test::TempDir dir;
  pictures::WritePng((dir / "p.png").string(), picture);
  Put("p.png", test::ReadFile(dir / "p.png"));
  const PictureReading png = ReadPicture(files_, "p.png", box_);
  EXPECT_EQ(png.problem, "");
  EXPECT_EQ(png.facts.size, (PictureSize{50, 70}));
  EXPECT_EQ(png.thumbnail.Width(), 50) << "a small picture keeps its size";
  Put("bad.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  EXPECT_NE(ReadPicture(files_, "bad.png", box_).problem, "");
  EXPECT_EQ(ReadPicture(files_, "bad.png", box_).problem.find("bad.png"), std::string::npos)
      << "the list names the file already";
}

// Phones' formats: the full read gives their size and a thumbnail, and the
// preview is upright; the content decides, whatever the file is called.
TEST_F(Pictures, HeifAvifAndWebpAreReadByTheirContent) {
  const std::string data = std::string(PAVONIX_TEST_DATA) + "/pictures/";
  Put("turned.heic", test::ReadFile(data + "grid-turned.heic"));
  Put("named-wrongly.jpg", test::ReadFile(data + "quadrants-lossless.webp"));
  Put("sideways.webp", test::ReadFile(data + "sideways.webp"));
  Put("broken.heic", test::ReadFile(data + "grid-missing-tile.heic"));
  const PictureReading heic = ReadPicture(files_, "turned.heic", box_);
  EXPECT_EQ(heic.problem, "");
  EXPECT_EQ(heic.facts.size, (PictureSize{800, 1000}));
  EXPECT_EQ(heic.thumbnail.Height(), 72);
  const PictureReading webp = ReadPicture(files_, "named-wrongly.jpg", box_);
  EXPECT_EQ(webp.problem, "");
  EXPECT_EQ(webp.facts.size, (PictureSize{64, 48}));
  const PictureReading sideways = ReadPicture(files_, "sideways.webp", box_);
  EXPECT_EQ(sideways.facts.orientation, 6);
  const Bitmap preview = PictureForPreview(files_, "sideways.webp", box_, true);
  EXPECT_EQ(preview.Width(), 48) << "turned upright";
  EXPECT_EQ(preview.Height(), 64);
  EXPECT_NE(ReadPicture(files_, "broken.heic", box_).problem.find("broken HEIF picture"), std::string::npos);
}

// What the list notes of a picture that can be used: the decoder's notes, and
// the caption file beside it, read as the build reads it.
TEST_F(Pictures, TheFullReadGivesThePicturesNotesAndItsCaptionFile) {
  const std::string data = std::string(PAVONIX_TEST_DATA) + "/pictures/";
  Put("animated.webp", test::ReadFile(data + "animated.webp"));
  Put("broken-profile.png", test::ReadFile(data + "broken-profile.png"));
  Put("plain.jpg", test::PlainJpeg(64, 48, {0, 0, 0}));
  const std::string caption = "\xEF\xBB\xBFOn the beach\r\nsecond line";
  Put("animated.txt", Bytes(caption.begin(), caption.end()));
  Put("plain.jpg.txt", Bytes{'C', 'a', 'f', 0xE9});
  const PictureReading animated = ReadPicture(files_, "animated.webp", box_);
  EXPECT_EQ(animated.facts.notes, (std::vector<std::string>{"animated WebP: the first frame is used"}));
  EXPECT_EQ(animated.facts.fileCaption, "On the beach");
  EXPECT_EQ(animated.facts.captionFileNote, "");
  EXPECT_EQ(ReadPicture(files_, "broken-profile.png", box_).facts.notes,
            (std::vector<std::string>{"colour profile cannot be used: taken as sRGB"}));
  const PictureReading plain = ReadPicture(files_, "plain.jpg", box_);
  EXPECT_TRUE(plain.facts.notes.empty());
  EXPECT_EQ(plain.facts.fileCaption, "");
  EXPECT_EQ(plain.facts.captionFileNote, "the caption file plain.jpg.txt is not UTF-8 text: no caption");
}

// The preview shows the slide the build makes: the photo on its blurred copy at
// the screen's shape, two portraits side by side; without a layout or caption,
// the picture alone.
TEST_F(Pictures, ThePreviewShowsTheSlideAsTheBuildMakesIt) {
  Put("square.jpg", test::PlainJpeg(400, 400, {200, 40, 40}));
  Put("left.jpg", test::PlainJpeg(300, 500, {40, 200, 40}));
  Put("right.jpg", test::PlainJpeg(300, 500, {40, 40, 200}));
  authoring::SlideOptions slides;
  slides.fit = PictureSize{1600, 900};
  slides.upright = true;
  slides.around = pictures::Around::Blur;
  const PictureSize box{320, 240};
  const Bitmap blurred = SlideForPreview(files_, "square.jpg", "", box, slides);
  EXPECT_EQ(blurred.Width(), 320);
  EXPECT_EQ(blurred.Height(), 180) << "the screen's shape, fitted into the box";
  // Color is B, G, R: the photo is blue.
  const Color edge = blurred.Pixel(4, 90);
  EXPECT_GT(edge.B, 20) << "the blurred copy, not black, beside the photo";
  EXPECT_LT(edge.B, 170) << "darkened";
  EXPECT_GT(blurred.Pixel(160, 90).B, 180) << "the photo in the middle";

  slides.around = pictures::Around::Pair;
  const Bitmap pair = SlideForPreview(files_, "left.jpg", "right.jpg", box, slides);
  // Each photo beside the thin gap in the middle, on the blurred copy.
  EXPECT_GT(pair.Pixel(120, 90).G, 150);
  EXPECT_GT(pair.Pixel(200, 90).R, 150);
  EXPECT_LT(pair.Pixel(20, 90).G, 150);

  slides.around = pictures::Around::Black;
  const Bitmap alone = SlideForPreview(files_, "square.jpg", "", box, slides);
  EXPECT_EQ(alone.Width(), alone.Height()) << "the picture alone";
}

TEST(ScaleCovering, TheSmallestDecodeThatStillCoversTheBox) {
  struct Case {
    PictureSize size, box;
    int denominator;
  };
  const Case cases[] = {
      {{6000, 4000}, {96, 72}, 8},  {{6000, 4000}, {800, 600}, 4}, {{6000, 4000}, {1600, 1200}, 2},
      {{6000, 4000}, {3000, 2001}, 1}, {{100, 100}, {96, 72}, 1}, {{767, 100}, {96, 12}, 8},
      {{0, 0}, {96, 72}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleCovering(c.size, c.box), c.denominator) << c.size.width << "x" << c.size.height;
  }
}

TEST_F(Pictures, ThePreviewPictureIsUprightAndCoversThePane) {
  Put("photo.jpg", test::CameraJpeg(1600, 1200, {0, 255, 0}, test::CameraExif{false, 6}));
  const Bitmap upright = PictureForPreview(files_, "photo.jpg", {320, 240}, true);
  EXPECT_EQ(upright.Width(), 300) << "1200 / 4, turned";
  EXPECT_EQ(upright.Height(), 400);
  const Bitmap stored = PictureForPreview(files_, "photo.jpg", {320, 240}, false);
  EXPECT_EQ(stored.Width(), 400);
  EXPECT_EQ(stored.Height(), 300);
}

}  // namespace
}  // namespace pavonix::maker
