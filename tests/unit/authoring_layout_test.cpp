// What goes around the photos and the captions, as the pack makes them: black
// without options is the package of before, byte for byte; pairs of portraits
// share a slide; captions come from the date, the name or the caption file,
// and a caption file that is not text is noted, not fatal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/pack.h"
#include "engine/package/package_io.h"
#include "engine/package/std_file_access.h"
#include "pictures/png_io.h"
#include "tests/unit/picture_support.h"
#include "tests/unit/test_support.h"

namespace pavonix::authoring {
namespace {

using pictures::Arrangement;
using test::Bytes;
namespace fs = std::filesystem;

// This is the screen that Request fits every slide to. The arithmetic in the layout tests below
// uses it.
constexpr pictures::PictureSize kScreen{160, 90};
constexpr Color kRed{0, 0, 250}, kBlue{250, 0, 0}, kGreen{0, 250, 0};

// The fixture writes inputs into a temporary folder, builds pack requests for them, and decodes
// the slides back out of the finished package.
class AuthoringLayout : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::string PutText(const std::string& name, const std::string& text) { return Put(name, Bytes(text.begin(), text.end())); }
  Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A request starts with an interval of 7, all 126 effects enabled, a fit to kScreen and upright
  // turned on. Each test then sets only the options it examines.
  PackRequest Request(std::vector<std::string> inputs, const std::string& out) {
    PackRequest r;
    r.header.SetInterval(7);
    r.header.SetEffectMask(std::string(126, '1'));
    r.inputs = std::move(inputs);
    r.out = (dir_ / out).string();
    r.slides.fit = kScreen;
    r.slides.upright = true;
    return r;
  }
  // The slides of a package, decoded.
  std::vector<Bitmap> Slides(const std::string& package) {
    // Directory entries follow the header, sound entries first and then image entries. Image i
    // therefore sits at kHeaderSize + kEntrySize * (SoundCount + i); with no sounds, the third
    // slide's entry is at kHeaderSize + 2 * kEntrySize. The bytes from that entry's Offset, of
    // length Size, are decoded.
    const Bytes bytes = Read(package);
    const PackageHeader header = ReadHeaderFrom(bytes);
    std::vector<Bitmap> slides;
    for (size_t i = 0; i < header.ImageCount(); ++i) {
      const size_t at = kHeaderSize + kEntrySize * (header.SoundCount() + i);
      DirectoryEntry e;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kEntrySize, e.bytes.begin());
      slides.push_back(test::Decoded(Bytes(bytes.begin() + e.Offset(), bytes.begin() + e.Offset() + e.Size())));
    }
    return slides;
  }
  // Copies the first kHeaderSize bytes, so the package must be at least that long.
  static PackageHeader ReadHeaderFrom(const Bytes& bytes) {
    PackageHeader h;
    std::copy_n(bytes.begin(), kHeaderSize, h.bytes.begin());
    return h;
  }

  test::TempDir dir_;
  StdFileAccess files_;
};

// Near a colour, allowing for JPEG's loss.
::testing::AssertionResult Near(Color got, Color want) {
  // A tolerance of 16 per channel: 240 against 250 passes, 230 against 250 fails.
  const auto close = [](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) <= 16; };
  if (close(got.B, want.B) && close(got.G, want.G) && close(got.R, want.R)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << int{got.B} << "," << int{got.G} << "," << int{got.R} << ", want "
                                       << int{want.B} << "," << int{want.G} << "," << int{want.R};
}

TEST_F(AuthoringLayout, BlackWithoutOptionsIsThePackageOfBeforeByteForByte) {
  test::CameraExif sideways;
  sideways.orientation = 6;
  sideways.dateTimeOriginal = "2019:07:14 09:30:15";
  const std::vector<std::string> inputs = {
      Put("big.jpg", test::JpegOf(test::Landmarks(300, 200), {}, 95)),
      Put("small.jpg", test::PlainJpeg(40, 30, kGreen)),
      Put("sideways.jpg", test::CameraJpeg(64, 48, kRed, sideways)),
  };
  PutText("small.jpg.txt", "a caption nobody asked for");
  // small.jpg's caption file must make no difference here, since this request asks for no caption.
  const PackResult before = Pack(files_, Request(inputs, "before.mpf"));
  PackRequest black = Request(inputs, "black.mpf");
  black.slides.around = pictures::Around::Black;
  // fillLoss only governs Fill, so with Black it must change nothing in the output.
  black.slides.fillLoss = 40;  // Fill's alone
  black.slides.caption = CaptionKind::None;
  Pack(files_, black);
  EXPECT_EQ(Read(black.out), Read((dir_ / "before.mpf").string()));
  // The 40 x 30 picture already fits inside 160 x 90, so it goes in untouched.
  EXPECT_EQ(before.inputs[1].outcome, InputOutcome::Kept);

  // Keeping the pictures as they are (no screen to fit), no layout applies.
  PackRequest kept = Request(inputs, "kept.mpf");
  // Without a fit size there is no screen to arrange against, so Blur must produce the same bytes
  // as no layout at all.
  kept.slides.fit.reset();
  PackRequest keptBlur = kept;
  keptBlur.out = (dir_ / "kept-blur.mpf").string();
  keptBlur.slides.around = pictures::Around::Blur;
  Pack(files_, kept);
  const PackResult r = Pack(files_, keptBlur);
  EXPECT_EQ(Read(keptBlur.out), Read(kept.out));
  EXPECT_EQ(r.inputs[1].outcome, InputOutcome::Kept);
}

// Filling 160 x 90 scales 200 x 100 by 0.9 to 180 x 90, which crops 20 of 180 columns (11.1 %). It
// scales 200 x 150 by 0.8 to 160 x 120, which crops 30 of 120 rows (25 %). So a limit of 12 fills
// only the wide picture and a limit of 30 fills both. The portrait would lose far more and is
// always blurred.
TEST_F(AuthoringLayout, ArrangesEachPhotoAsAskedAtTheScreensSize) {
  const std::string wide = Put("wide.jpg", test::PlainJpeg(200, 100, kGreen));     // 11.1 % lost in fill
  const std::string square = Put("square.jpg", test::PlainJpeg(200, 150, kGreen)); // 25 % lost
  const std::string portrait = Put("portrait.jpg", test::PlainJpeg(90, 180, kRed));
  struct Case {
    const char* label;
    pictures::Around around;
    int32_t loss;
    Arrangement wide, square, portrait;
  };
  const Case cases[] = {
      {"blur", pictures::Around::Blur, 12, Arrangement::Blurred, Arrangement::Blurred, Arrangement::Blurred},
      {"fill", pictures::Around::Fill, 12, Arrangement::Filled, Arrangement::Blurred, Arrangement::Blurred},
      {"fill, 30 %", pictures::Around::Fill, 30, Arrangement::Filled, Arrangement::Filled, Arrangement::Blurred},
      {"pair, a lone portrait", pictures::Around::Pair, 12, Arrangement::Blurred, Arrangement::Blurred,
       Arrangement::Blurred},
  };
  for (const Case& c : cases) {
    PackRequest request = Request({wide, square, portrait}, "out.mpf");
    request.slides.around = c.around;
    request.slides.fillLoss = c.loss;
    const PackResult result = Pack(files_, request);
    ASSERT_EQ(result.slides, 3u) << c.label;
    EXPECT_EQ(result.inputs[0].arrangement, c.wide) << c.label;
    EXPECT_EQ(result.inputs[1].arrangement, c.square) << c.label;
    EXPECT_EQ(result.inputs[2].arrangement, c.portrait) << c.label;
    // Every input gets a layout here, so none is kept as it was.
    for (const InputResult& r : result.inputs) EXPECT_EQ(r.outcome, InputOutcome::Composed) << c.label;
    const std::vector<Bitmap> slides = Slides(request.out);
    for (const Bitmap& s : slides) {
      EXPECT_EQ(s.Width(), kScreen.width) << c.label;
      EXPECT_EQ(s.Height(), kScreen.height) << c.label;
    }
    // The portrait in the middle, its darkened copy at the sides.
    EXPECT_TRUE(Near(slides[2].Pixel(80, 45), kRed)) << c.label;
    // The sides are kRed darkened to 112, about 45 % of 250.
    EXPECT_TRUE(Near(slides[2].Pixel(5, 45), {0, 0, 112})) << c.label;
  }
}

// bad.png keeps a valid 30 x 60 header, but 20 bytes of its pixel data are overwritten, starting 4
// bytes past the "IDAT" tag.
TEST_F(AuthoringLayout, PairsPortraitsThatFollowEachOther) {
  // A broken picture whose header says portrait: paired by its shape, then
  // refused when its pixels cannot be had.
  pictures::WritePng((dir_ / "bad.png").string(), test::Landmarks(30, 60));
  Bytes broken = Read((dir_ / "bad.png").string());
  // std::end("IDAT") - 1 leaves out the string's terminating NUL, so only the four tag bytes are
  // searched for.
  const auto idat = std::search(broken.begin(), broken.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, broken.end());
  std::fill(idat + 4, idat + 24, uint8_t{0xEE});
  const std::string p1 = Put("p1.jpg", test::PlainJpeg(60, 120, kRed));
  const std::string p2 = Put("p2.jpg", test::PlainJpeg(90, 120, kBlue));
  const std::string land = Put("land.jpg", test::PlainJpeg(120, 60, kGreen));
  const std::string p3 = Put("p3.jpg", test::PlainJpeg(60, 120, kBlue));
  const std::string bad = Put("bad.png", broken);
  const std::string p4 = Put("p4.jpg", test::PlainJpeg(60, 120, kGreen));
  // In this order p1 and p2 pair up, land stands alone, p3 is matched by shape with bad, and p4
  // has nobody after it. That gives four slides once bad is refused.
  PackRequest request = Request({p1, p2, land, p3, bad, p4}, "pairs.mpf");
  request.slides.around = pictures::Around::Pair;
  request.onRefusal = OnRefusal::LeaveOut;
  std::vector<std::string> progress;
  PackProgress callbacks;
  // Each progress line records the slide count so far, the total, and the file name of the slide's
  // input; the paired slide is reported under p1.jpg.
  callbacks.slideWritten = [&](size_t done, size_t total, const std::string& path) {
    progress.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + fs::path(path).filename().string());
  };
  const PackResult result = Pack(files_, request, callbacks);
  EXPECT_EQ(progress, (std::vector<std::string>{"1/4 p1.jpg", "2/4 land.jpg", "3/4 p3.jpg", "4/4 p4.jpg"}));
  ASSERT_EQ(result.slides, 4u);
  EXPECT_EQ(result.inputs[0].arrangement, Arrangement::Paired);
  EXPECT_EQ(result.inputs[0].partner, 1u);
  EXPECT_EQ(result.inputs[1].arrangement, Arrangement::Paired);
  EXPECT_EQ(result.inputs[1].partner, 0u);
  EXPECT_EQ(result.inputs[2].arrangement, Arrangement::Blurred);
  // p3 was to share a slide with the broken picture: it goes alone.
  EXPECT_EQ(result.inputs[3].outcome, InputOutcome::Composed);
  EXPECT_EQ(result.inputs[3].arrangement, Arrangement::Blurred);
  EXPECT_FALSE(result.inputs[3].partner);
  EXPECT_EQ(result.inputs[4].outcome, InputOutcome::Refused);
  EXPECT_NE(result.inputs[4].reason, "");
  EXPECT_EQ(result.inputs[5].outcome, InputOutcome::Composed);
  EXPECT_EQ(result.inputs[5].arrangement, Arrangement::Blurred) << "a portrait without a partner";
  EXPECT_FALSE(result.inputs[5].partner);

  const std::vector<Bitmap> slides = Slides(request.out);
  ASSERT_EQ(slides.size(), 4u);
  // 60x120 and 90x120 fitted into 79x90: 45x90 and 68x90, 2 apart, together in the middle.
  EXPECT_TRUE(Near(slides[0].Pixel(45, 45), kRed));
  // Each half of the screen is (160 - 2) / 2 = 79 wide. The pair spans 45 + 2 + 68 = 115 columns,
  // centred from about 22, so x = 45 falls in red and x = 110 falls in blue.
  EXPECT_TRUE(Near(slides[0].Pixel(110, 45), kBlue));
  // Each outer edge shows a darkened copy of the partner on that side: red on the left, blue on
  // the right.
  EXPECT_TRUE(Near(slides[0].Pixel(5, 45), {0, 0, 112}));
  EXPECT_TRUE(Near(slides[0].Pixel(155, 45), {112, 0, 0}));
  EXPECT_TRUE(Near(slides[3].Pixel(80, 45), kGreen));

  // On a portrait screen there are no pairs.
  request.slides.fit = pictures::PictureSize{90, 160};
  // On a 90 x 160 screen, p1, p2, land, p3 and p4 each get a slide of their own, while bad is
  // still refused.
  EXPECT_EQ(Pack(files_, request).slides, 5u);
}

// beach carries DateTimeOriginal, plain has only DateTime, and latin has no Exif. The expected
// empty date for plain shows that DateTime alone gives no date caption.
TEST_F(AuthoringLayout, CaptionsFromTheDateTheNameOrTheCaptionFile) {
  test::CameraExif taken;
  taken.dateTimeOriginal = "2019:07:14 09:30:15";
  taken.dateTime = "2020:01:01 10:00:00";
  test::CameraExif changed;
  changed.dateTime = "2020:01:01 10:00:00";
  const Bytes plainBytes = test::CameraJpeg(480, 360, kGreen, changed);
  const std::string beach = Put("beach.jpg", test::CameraJpeg(480, 360, kGreen, taken));
  const std::string plain = Put("plain.jpg", plainBytes);
  const std::string latin = Put("latin.jpg", test::PlainJpeg(480, 360, kGreen));
  // beach.txt, with its BOM and CRLF, is overridden by the typed caption. plain has both
  // plain.jpg.txt and plain.txt, and the first one is used. latin.txt holds a single 0xE9 byte,
  // which is not valid UTF-8.
  PutText("beach.txt", "\xEF\xBB\xBFOn the beach\r\nwith Anna\r\n");
  PutText("plain.jpg.txt", "The first one wins");
  PutText("plain.txt", "Not this one");
  PutText("latin.txt", "Caf\xE9");
  struct Case {
    const char* label;
    CaptionKind kind;
    std::string beach, plain, latin;
  };
  const Case cases[] = {
      {"date", CaptionKind::Date, "14 July 2019", "", ""},
      {"name", CaptionKind::Name, "beach", "plain", "latin"},
      {"text", CaptionKind::Text, "At the harbour", "The first one wins", ""},
  };
  for (const Case& c : cases) {
    PackRequest request = Request({beach, plain, latin}, "captions.mpf");
    request.slides.caption = c.kind;
    // A caption typed for a photo wins over its caption file (first line), and
    // only for the caption text.
    request.slides.captions[beach] = "At the harbour\nin the rain";
    // The 480 x 360 photos fit inside 640 x 360, so an uncaptioned one can be kept as it was.
    request.slides.fit = pictures::PictureSize{640, 360};
    const PackResult result = Pack(files_, request);
    ASSERT_EQ(result.slides, 3u) << c.label;
    const std::string expected[] = {c.beach, c.plain, c.latin};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(result.inputs[i].caption, expected[i]) << c.label << " " << i;
      // Without a caption, and black around, a picture goes in as before.
      EXPECT_EQ(result.inputs[i].outcome, expected[i].empty() ? InputOutcome::Kept : InputOutcome::Composed)
          << c.label << " " << i;
    }
    // The note appears only for Text captions, the only kind that reads latin.txt.
    const bool noted = c.kind == CaptionKind::Text;
    EXPECT_TRUE(result.inputs[0].notes.empty()) << c.label;
    ASSERT_EQ(result.inputs[2].notes.size(), noted ? 1u : 0u) << c.label;
    if (noted) {
      EXPECT_EQ(result.inputs[2].notes[0], "the caption file latin.txt is not UTF-8 text: no caption");
    }
    // The caption is on the slide, in the lower right corner only.
    const std::vector<Bitmap> slides = Slides(request.out);
    // slides[0] is beach, which has a caption in every case. Its background is kGreen, whose first
    // channel is 0, so any pixel above 150 in B belongs to the caption. Every such pixel must lie
    // at x > 200 and y > 300 of the 640 x 360 slide.
    const Bitmap& captioned = slides[0];
    int32_t light = 0;
    for (int32_t y = 0; y < captioned.Height(); ++y) {
      for (int32_t x = 0; x < captioned.Width(); ++x) {
        if (captioned.Pixel(x, y).B > 150) {
          ++light;
          EXPECT_GT(x, 200) << c.label;
          EXPECT_GT(y, 300) << c.label;
        }
      }
    }
    EXPECT_GT(light, 10) << c.label;
  }
}

// Natively only: there a name's bytes reach the library as they are, while the
// Windows build takes names in the ANSI code page, which std::filesystem (that
// the test writes its file with) does not use.
#ifndef _WIN32
TEST_F(AuthoringLayout, ANameThatIsNotUtf8GivesANoteInsteadOfACaption) {
  // The file name contains the byte 0xE9, which is not valid UTF-8.
  const std::string latin = Put("caf\xE9.jpg", test::PlainJpeg(64, 48, kGreen));
  PackRequest request = Request({latin}, "names.mpf");
  request.slides.caption = CaptionKind::Name;
  const PackResult result = Pack(files_, request);
  ASSERT_EQ(result.slides, 1u);
  EXPECT_EQ(result.inputs[0].caption, "");
  // With no caption and Black around, the picture goes in unchanged.
  EXPECT_EQ(result.inputs[0].outcome, InputOutcome::Kept);
  EXPECT_EQ(result.inputs[0].notes, std::vector<std::string>{"the file name is not UTF-8 text: no caption"});
}
#endif

TEST_F(AuthoringLayout, TheDateTakenOfEveryFormat) {
  const std::string data = std::string(PAVONIX_TEST_DATA) + "/pictures/";
  // dated.heic and dated.webp carry an Exif date taken; quadrants.heic carries none. The stored
  // date "2019:07:14 ..." is expected as "14 July 2019".
  PackRequest request = Request({data + "dated.heic", data + "dated.webp", data + "quadrants.heic"}, "dates.mpf");
  request.slides.caption = CaptionKind::Date;
  const PackResult result = Pack(files_, request);
  ASSERT_EQ(result.slides, 3u);
  EXPECT_EQ(result.inputs[0].caption, "14 July 2019");
  EXPECT_EQ(result.inputs[1].caption, "14 July 2019");
  EXPECT_EQ(result.inputs[2].caption, "") << "no Exif data";
}

}  // namespace
}  // namespace pavonix::authoring
