// mpftool pack with today's photos: --fit, --upright, --quality, PNG input, the
// layouts and captions, the advice about large and sideways pictures, and
// progress on a terminal.
// Natively only, like the other tests that run mpftool.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/package/mpf_format.h"
#include "engine/package/package_options.h"
#include "engine/version.h"
#include "pictures/area_scaler.h"
#include "pictures/picture_orientation.h"
#include "tests/unit/package_support.h"
#include "tests/unit/picture_support.h"
#include "tests/unit/tools_mpftool_support.h"

namespace pavonix {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::Result;

// Runs mpftool through the fixture and adds a way to see each slide of a package as a separate
// JPEG file.
class MpfToolPictures : public test::MpfToolRun {
 protected:
  // The slides of a package, as files of their own.
  std::vector<Bytes> Slides(const std::string& package) {
    // Clears the previous extraction so slides left over from a larger earlier package cannot be
    // counted for this one.
    std::filesystem::remove_all(Path("ex"));
    const Result r = Run({"extract", package, "ex"});
    // An EXPECT rather than an ASSERT: a failed extract is reported and the loop below then finds
    // no files and returns an empty list.
    EXPECT_EQ(r.exit, 0) << r.err;
    std::vector<Bytes> slides;
    // Reads slide-0000.jpg, slide-0001.jpg and so on until the first missing number, so the list
    // holds the consecutive slides from 0.
    for (int i = 0;; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "ex/slide-%04d.jpg", i);
      if (!std::filesystem::exists(Path(name))) break;
      slides.push_back(ReadBytes(Path(name)));
    }
    return slides;
  }
};

// How far a picture encoded anew may stray from its reference: JPEG loses most
// at the corners of these small pictures, while a wrong turn or scale is off by
// far more.
constexpr int kLoss = 12;

// A Landmarks picture as a quality-95 JPEG. With orientation > 0 it carries an APP1 Exif segment;
// odd orientations are written big-endian and even ones little-endian, so both byte orders get
// read. Orientation 0 adds no Exif at all.
Bytes Photo(int32_t w, int32_t h, int orientation = 0) {
  std::vector<std::pair<uint8_t, Bytes>> markers;
  if (orientation > 0) markers.push_back({0xE1, test::ExifPayload(orientation, orientation % 2 == 1)});
  return test::JpegOf(test::Landmarks(w, h), markers, 95);
}

// Only pictures bigger than the box are scaled. The 40x30 fits 64x48, while 300x200 and 50x90 (too
// tall) do not, hence "2 pictures".
TEST_F(MpfToolPictures, FitScalesOnlyLargerPicturesDown) {
  const Bytes big = Photo(300, 200), small = Photo(40, 30), tall = Photo(50, 90);
  Put("big.jpg", big);
  Put("small.jpg", small);
  Put("tall.jpg", tall);
  const Result r = Run({"pack", "out.mpf", "--fit", "64x48", "big.jpg", "small.jpg", "tall.jpg"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("out.mpf: 2 pictures scaled down to fit 64x48\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "") << "nothing to advise";
  const std::vector<Bytes> slides = Slides("out.mpf");
  ASSERT_EQ(slides.size(), 3u);
  // 300x200 in 64x48: the width decides, 200 * 64 / 300 = 42.7 rows.
  const Bitmap bigScaled = pictures::ScaleDown(test::Decoded(big), {64, 43});
  EXPECT_EQ(test::DescribeLooseDifference(bigScaled, test::Decoded(slides[0]), kLoss), "");
  EXPECT_EQ(slides[1], small) << "a picture that fits goes in unchanged";
  // 50x90 in 64x48: the height decides, 50 * 48 / 90 = 26.7 columns, so 27.
  const Bitmap tallScaled = pictures::ScaleDown(test::Decoded(tall), {27, 48});
  EXPECT_EQ(test::DescribeLooseDifference(tallScaled, test::Decoded(slides[2]), kLoss), "");

  // Quality is the encoder's: lower gives fewer bytes, and the same gives the same bytes.
  ASSERT_EQ(Run({"pack", "low.mpf", "--fit", "64x48", "--quality", "20", "big.jpg"}).exit, 0);
  // Packing the same inputs with the same options again must give an identical file, so the output
  // depends only on its inputs.
  ASSERT_EQ(Run({"pack", "again.mpf", "--fit", "64x48", "big.jpg", "small.jpg", "tall.jpg"}).exit, 0);
  EXPECT_LT(Slides("low.mpf")[0].size(), slides[0].size());
  EXPECT_EQ(ReadBytes(Path("again.mpf")), ReadBytes(Path("out.mpf")));
  // The check command must accept a package whose slides were encoded anew.
  EXPECT_EQ(Run({"check", "out.mpf"}).exit, 0);
}

TEST_F(MpfToolPictures, UprightTurnsEveryOrientation) {
  // 48x32 lies on whole block groups and is turned without loss; 40x24 does
  // not, and is encoded anew.
  std::vector<std::string> args = {"pack", "out.mpf", "--upright"};
  std::vector<Bytes> inputs;
  // Width is the outer loop and orientation the inner one, so input i has orientation i % 8 + 1;
  // the check loop relies on that.
  for (const auto& [w, h] : {std::pair{48, 32}, std::pair{40, 24}}) {
    for (int o = 1; o <= 8; ++o) {
      const std::string name = std::to_string(w) + "-" + std::to_string(o) + ".jpg";
      inputs.push_back(Photo(w, h, o));
      Put(name, inputs.back());
      args.push_back(name);
    }
  }
  // Counting: orientation 1 is left alone in both sizes. The 7 other 48x32 ones plus the 40x24
  // transpose give 8 lossless turns, and the remaining 6 of the 40x24 ones are encoded anew.
  const Result r = Run(args);
  ASSERT_EQ(r.exit, 0) << r.err;
  // Of the 40x24 ones, the transpose (5) needs no edge moved.
  EXPECT_NE(r.out.find("8 pictures turned upright without loss, 6 pictures turned upright and encoded anew"),
            std::string::npos)
      << r.out;
  const std::vector<Bytes> slides = Slides("out.mpf");
  ASSERT_EQ(slides.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const int o = static_cast<int>(i % 8) + 1;
    const std::string label = "input " + std::to_string(i) + ", orientation " + std::to_string(o);
    // An upright picture needs no work and must come through byte for byte.
    if (o == 1) {
      EXPECT_EQ(slides[i], inputs[i]) << label;
      continue;
    }
    // A turned slide must say it is upright, or a viewer would turn it a second time.
    EXPECT_EQ(test::StoredOrientation(slides[i]), 1) << label;
    // The reference is the input decoded and turned by the pictures library, compared within the
    // JPEG tolerance.
    const Bitmap expected = pictures::Upright(test::Decoded(inputs[i]), o);
    EXPECT_EQ(test::DescribeLooseDifference(expected, test::Decoded(slides[i]), kLoss), "") << label;
  }
}

// Orientation 6 shows 200x100 as 100x200, so fitting into 80x80 lets the height decide: 100 * 80 /
// 200 = 40, giving 40x80. Fitting before turning would have given 80x40 instead.
TEST_F(MpfToolPictures, FitTurnsFirstAndFitsTheUprightPicture) {
  const Bytes sideways = Photo(200, 100, 6);  // stands 100 wide and 200 tall
  Put("side.jpg", sideways);
  ASSERT_EQ(Run({"pack", "out.mpf", "--fit", "80x80", "side.jpg"}).exit, 0);
  const Bytes slide = Slides("out.mpf").at(0);
  EXPECT_EQ(test::StoredOrientation(slide), 1);
  const Bitmap expected = pictures::ScaleDown(pictures::Upright(test::Decoded(sideways), 6), {40, 80});
  EXPECT_EQ(test::DescribeLooseDifference(expected, test::Decoded(slide), kLoss), "");
}

// Uses libpng's simplified writer twice: the first call, with no buffer, only reports the needed
// size, and the second writes into a buffer of that size. A row stride of 0 means tightly packed
// rows, so bgra must hold w * h * 4 bytes.
Bytes PngWithAlpha(int32_t w, int32_t h, const std::vector<uint8_t>& bgra) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, bgra.data(), 0, nullptr);
  Bytes png(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, bgra.data(), 0, nullptr)) << image.message;
  // The second call stores the size actually written, which the buffer is trimmed to.
  png.resize(size);
  return png;
}

TEST_F(MpfToolPictures, PngBecomesAJpegSlideOnBlack) {
  // Opaque orange on the left, fully transparent white on the right.
  constexpr int32_t kW = 64, kH = 32;
  // Bytes go in B, G, R, A order, matching PNG_FORMAT_BGRA; the left half has alpha 255 and the
  // right half alpha 0.
  std::vector<uint8_t> bgra;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const bool left = x < kW / 2;
      bgra.insert(bgra.end(), {static_cast<uint8_t>(left ? 50 : 255), static_cast<uint8_t>(left ? 100 : 255),
                               static_cast<uint8_t>(left ? 200 : 255), static_cast<uint8_t>(left ? 255 : 0)});
    }
  }
  Put("a.png", PngWithAlpha(kW, kH, bgra));
  // The upper-case extension must be taken as PNG too.
  Put("b.PNG", PngWithAlpha(kW, kH, bgra));
  // The eight-byte PNG signature plus two more bytes: it starts like a PNG but holds nothing
  // readable.
  Put("broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  const Result r = Run({"pack", "out.mpf", "a.png"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("1 PNG picture encoded as JPEG"), std::string::npos) << r.out;
  // 64x32 in 32x32: the width decides, 32 * 32 / 64 = 16 rows.
  ASSERT_EQ(Run({"pack", "fitted.mpf", "--fit", "32x32", "b.PNG"}).exit, 0);
  const Bitmap full = test::Decoded(Slides("out.mpf").at(0)), fitted = test::Decoded(Slides("fitted.mpf").at(0));
  ASSERT_EQ(full.Width(), kW);
  ASSERT_EQ(fitted.Width(), 32);
  ASSERT_EQ(fitted.Height(), 16);
  Bitmap orange(1, 1), black(1, 1);
  orange.Fill({50, 100, 200});
  black.Fill({0, 0, 0});
  // Copies one pixel into a 1x1 bitmap so the whole-picture comparison can check a single point.
  auto at = [](const Bitmap& b, int32_t x, int32_t y) {
    Bitmap one(1, 1);
    one.SetPixel(0, 0, b.Pixel(x, y));
    return one;
  };
  // Columns 8 and 56 lie well inside the left and right halves of 64, and column 28 inside the
  // right half of the 32-wide fitted slide, away from the JPEG blur at the border.
  EXPECT_EQ(test::DescribeLooseDifference(orange, at(full, 8, 16), 8), "");
  EXPECT_EQ(test::DescribeLooseDifference(black, at(full, 56, 16), 8), "") << "transparent parts are black";
  EXPECT_EQ(test::DescribeLooseDifference(black, at(fitted, 28, 8), 8), "");

  // One unreadable picture fails the whole pack with exit 1, leaving neither the package nor its
  // temporary file.
  const Result bad = Run({"pack", "bad.mpf", "a.png", "broken.png"});
  EXPECT_EQ(bad.exit, 1);
  EXPECT_NE(bad.err.find("broken.png: not a readable PNG picture"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(Path("bad.mpf")));
  EXPECT_FALSE(std::filesystem::exists(Path("bad.mpf.mpftool-tmp")));
}

// Phones' formats become slides, upright; the report says what became of them,
// and what the user should know about a picture is said on its own line.
TEST_F(MpfToolPictures, TakesHeifAvifAndWebpWithTheirNotes) {
  // PAVONIX_TEST_DATA names the directory of sample pictures, which are copied into the directory
  // the tool runs in.
  const std::string data = std::string(PAVONIX_TEST_DATA) + "/pictures/";
  for (const char* name : {"grid-turned.heic", "quadrants-10bit.avif", "animated.webp", "ramp-adobe.jpg"}) {
    std::filesystem::copy_file(data + name, Path(name));
  }
  const Result r = Run({"pack", "out.mpf", "--fit", "400x400", "grid-turned.heic", "quadrants-10bit.avif",
                        "animated.webp", "ramp-adobe.jpg"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("4 slides"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 HEIF, AVIF or WebP pictures encoded as JPEG"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the colours of 1 picture converted into sRGB"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("mpftool: note: animated.webp: animated WebP: the first frame is used\n"), std::string::npos)
      << r.err;
  const std::vector<Bytes> slides = Slides("out.mpf");
  ASSERT_EQ(slides.size(), 4u);
  const Bitmap turned = test::Decoded(slides[0]);
  // 800x1000 in 400x400: the height decides, 800 * 400 / 1000 = 320 columns.
  EXPECT_EQ(turned.Width(), 320) << "800x1000 as shown, fitted into 400x400";
  EXPECT_EQ(turned.Height(), 400);
}

TEST_F(MpfToolPictures, AdvisesOnLargeAndSidewaysPicturesWithoutChangingThem) {
  // 3841 is one column past the 3840 limit. The sideways picture needs orientation 6, and the
  // plain one triggers no advice.
  const Bytes wide = Photo(3841, 16), sideways = Photo(16, 8, 6), plain = Photo(16, 8);
  Put("wide.jpg", wide);
  Put("side.jpg", sideways);
  Put("plain.jpg", plain);
  const std::string large = "1 of 3 pictures is larger than 3840x2160";
  const std::string turned = "1 of 3 pictures is stored sideways or mirrored";
  struct Case {
    const char* label;
    std::vector<std::string> options;
    bool adviseFit, adviseUpright;
  };
  // Advice goes to stderr with exit 0. --upright silences only the sideways advice, and --fit
  // silences both, since fitting also turns a picture upright.
  const Case cases[] = {
      {"no options", {}, true, true},
      {"upright", {"--upright"}, true, false},
      {"fit", {"--fit", "1920x1080"}, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pack", "out.mpf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"wide.jpg", "side.jpg", "plain.jpg"});
    const Result r = Run(args);
    ASSERT_EQ(r.exit, 0) << c.label << ": " << r.err;
    EXPECT_EQ(r.err.find(large) != std::string::npos, c.adviseFit) << c.label << ": " << r.err;
    EXPECT_EQ(r.err.find("--fit WxH") != std::string::npos, c.adviseFit) << c.label << ": " << r.err;
    EXPECT_EQ(r.err.find(turned) != std::string::npos, c.adviseUpright) << c.label << ": " << r.err;
    EXPECT_EQ(r.err.find("--upright turns them upright") != std::string::npos, c.adviseUpright) << c.label;
  }
  // Without options every picture goes in byte for byte.
  ASSERT_EQ(Run({"pack", "out.mpf", "wide.jpg", "side.jpg", "plain.jpg"}).exit, 0);
  // The header is set to what pack writes by default, so the byte comparison fails only if a
  // picture or the header was changed.
  test::PackagePlan expected;
  expected.header.SetInterval(5);
  expected.header.SetEffectMask(std::string(126, '1'));
  expected.header.SetSoundContinue(1);
  WritePackageOptions(expected.header, kNewPackageOptions);
  expected.slides = {wide, sideways, plain};
  EXPECT_EQ(ReadBytes(Path("out.mpf")), test::MakePackage(expected));
}

TEST_F(MpfToolPictures, RefusesBadOptionsAndBadPictures) {
  Put("good.jpg", Photo(100, 100));
  // A JPEG start marker followed by a cut-off segment, so decoding stops with an error.
  Put("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0, 2});
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int exit;
    std::string message;
  };
  // Bad options exit with 2 and a picture that cannot be shown with 1; in every case no file is
  // left behind.
  const Case cases[] = {
      {"quality 0", {"--quality", "0"}, 2, "--quality must be between 1 and 100"},
      {"quality 101", {"--quality", "101"}, 2, "--quality must be between 1 and 100"},
      {"fit without x", {"--fit", "1920"}, 2, "--fit: '1920' is not WxH"},
      {"fit of width 0", {"--fit", "0x10"}, 2, "--fit width must be between 1 and 65535"},
      {"fit without height", {"--fit", "10x"}, 2, "--fit height needs a number"},
      {"a bad picture among good ones", {"--fit", "10x10", "good.jpg", "broken.jpg", "good.jpg"}, 1,
       "broken.jpg: not a picture the engine can show: JPEG error #"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pack", "out.mpf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Only option cases get a good picture, so that the option alone is at fault.
    if (c.exit == 2) args.push_back("good.jpg");
    const Result r = Run(args);
    EXPECT_EQ(r.exit, c.exit) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.mpf"))) << c.label;
    EXPECT_FALSE(std::filesystem::exists(Path("out.mpf.mpftool-tmp"))) << c.label;
  }
}

TEST_F(MpfToolPictures, AroundAndCaptionOptions) {
  Put("wide.jpg", Photo(300, 200));
  Put("tall.jpg", Photo(100, 200));
  Put("tall2.jpg", Photo(90, 200));
  // The text ends in a lone 0xE9 byte, which is no valid UTF-8 sequence.
  Put("tall2.txt", Bytes{'C', 'a', 'f', 0xE9});
  // Black and no caption are today's package, byte for byte.
  ASSERT_EQ(Run({"pack", "plain.mpf", "--fit", "160x90", "wide.jpg", "tall.jpg"}).exit, 0);
  // Naming the defaults explicitly must give the same bytes as naming nothing, even with
  // --fill-loss given.
  const Result black = Run({"pack", "black.mpf", "--fit", "160x90", "--around", "black", "--caption", "none",
                            "--fill-loss", "50", "wide.jpg", "tall.jpg"});
  ASSERT_EQ(black.exit, 0) << black.err;
  EXPECT_EQ(ReadBytes(Path("black.mpf")), ReadBytes(Path("plain.mpf")));

  // Three pictures make 2 slides: one alone on a blurred backdrop and two side by side, whose
  // shared slide spans the full 160 columns. The bad caption file costs only that picture's
  // caption, with a note.
  const Result pair = Run({"pack", "pair.mpf", "--fit", "160x90", "--around", "pair", "--caption", "text",
                           "wide.jpg", "tall.jpg", "tall2.jpg"});
  ASSERT_EQ(pair.exit, 0) << pair.err;
  EXPECT_NE(pair.out.find("pair.mpf: 2 slides, 0 sound tracks"), std::string::npos) << pair.out;
  EXPECT_NE(pair.out.find("1 picture on a blurred backdrop, 2 pictures side by side on 1 slide"),
            std::string::npos)
      << pair.out;
  EXPECT_NE(pair.err.find("tall2.jpg: the caption file tall2.txt is not UTF-8 text: no caption"),
            std::string::npos)
      << pair.err;
  const std::vector<Bytes> slides = Slides("pair.mpf");
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(test::Decoded(slides[1]).Width(), 160);

  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string message;
  };
  // Each of these is a usage error: exit 2 and no package.
  const Case cases[] = {
      {"around without a screen", {"--around", "blur"}, "--around needs --fit WxH"},
      {"an unknown layout", {"--fit", "160x90", "--around", "tile"}, "--around takes black, blur, fill or pair"},
      {"an unknown caption", {"--caption", "time"}, "--caption takes none, date, name or text"},
      {"loss over 100", {"--fill-loss", "101"}, "--fill-loss must be between 0 and 100"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pack", "out.mpf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("wide.jpg");
    const Result r = Run(args);
    EXPECT_EQ(r.exit, 2) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.mpf"))) << c.label;
  }
}

// Progress lines start with a carriage return, so each overwrites the last, and they appear only
// when stdout is a terminal.
TEST_F(MpfToolPictures, ShowsProgressOnATerminalOnly) {
  Put("a.jpg", Photo(8, 8));
  Put("b.jpg", Photo(8, 8));
  const Result piped = Run({"pack", "out.mpf", "a.jpg", "b.jpg"});
  EXPECT_EQ(piped.out.find("packing"), std::string::npos) << piped.out;
  // script gives mpftool a terminal of its own and copies what it shows.
  const Result shown = RunCommand("script -qec " + test::Quote(MpfToolCommand({"pack", "out.mpf", "a.jpg", "b.jpg"})) +
                                  " /dev/null");
  ASSERT_EQ(shown.exit, 0) << shown.err;
  EXPECT_NE(shown.out.find("\rpacking slide 1 of 2: a.jpg"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\rpacking slide 2 of 2: b.jpg"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("out.mpf: 2 slides"), std::string::npos) << shown.out;
}

TEST_F(MpfToolPictures, NamesItsVersion) {
  const Result r = Run({"--version"});
  EXPECT_EQ(r.exit, 0);
  // The output must be exactly the program name, the version from the build and a newline.
  EXPECT_EQ(r.out, std::string("mpftool ") + PAVONIX_VERSION + "\n");
}

}  // namespace
}  // namespace pavonix

#endif  // _WIN32
