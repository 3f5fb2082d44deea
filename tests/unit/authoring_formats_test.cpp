// Photos as people have them on their way into a package: each format becomes
// a slide, with its colours in sRGB where it carries a profile, and a JPEG that
// needs no change still goes in byte for byte; bad pictures of every format are
// left out with a clear reason, refused before the memory a lying header asks
// for is taken, and nothing of them is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "authoring/authoring_error.h"
#include "authoring/pack.h"
#include "authoring/slide_prep.h"
#include "engine/graphics/bitmap.h"
#include "engine/package/jpeg_decoder.h"
#include "engine/package/std_file_access.h"
#include "pictures/colour_profile.h"
#include "pictures/exif_orientation.h"
#include "pictures/png_io.h"
#include "tests/unit/package_support.h"
#include "tests/unit/test_support.h"

namespace pavonix::authoring {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

std::string FixturePath(const std::string& name) { return std::string(PAVONIX_TEST_DATA) + "/pictures/" + name; }

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasProfileMarker(const Bytes& jpeg) {
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(jpeg.data(), jpeg.size())) {
    if (s.marker == 0xE2) return true;
  }
  return false;
}

struct SlideCase {
  const char* file;
  PreparedSlide::Change change;
  pictures::PictureSize size;
  bool recoloured;
  std::vector<std::string> notes;
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.file; }

class Slides : public testing::TestWithParam<SlideCase> {};

TEST_P(Slides, EachFormatBecomesASlideThatTheShowDecodes) {
  const SlideCase& c = GetParam();
  StdFileAccess files;
  const PreparedSlide slide = PrepareSlide(files, FixturePath(c.file), SlideOptions{});
  EXPECT_EQ(slide.change, c.change);
  EXPECT_EQ(slide.size, c.size);
  EXPECT_EQ(slide.recoloured, c.recoloured);
  EXPECT_EQ(slide.notes, c.notes);
  if (c.change == PreparedSlide::Change::None) {
    EXPECT_TRUE(slide.bytes.empty()) << "goes in byte for byte";
    return;
  }
  Bitmap shown;
  ASSERT_NO_THROW(DecodeJpeg(slide.bytes.data(), slide.bytes.size(), shown));
  EXPECT_EQ(shown.Width(), c.size.width);
  EXPECT_EQ(shown.Height(), c.size.height);
  EXPECT_FALSE(c.recoloured && HasProfileMarker(slide.bytes)) << "a converted picture carries no profile any more";
}

using Change = PreparedSlide::Change;
INSTANTIATE_TEST_SUITE_P(
    Pictures, Slides,
    testing::Values(SlideCase{"ramp-srgb.jpg", Change::None, {16, 12}, false, {}},
                    SlideCase{"ramp-adobe.jpg", Change::Reencoded, {16, 12}, true, {}},
                    SlideCase{"ramp-adobe.heic", Change::Converted, {16, 12}, true, {}},
                    SlideCase{"ramp-p3.avif", Change::Converted, {16, 12}, true, {}},
                    SlideCase{"grid-turned.heic", Change::Converted, {800, 1000}, false, {}},
                    SlideCase{"quadrants-12bit.avif", Change::Converted, {64, 48}, false, {}},
                    SlideCase{"quadrants-lossy.webp", Change::Converted, {64, 48}, false, {}},
                    SlideCase{"animated.webp", Change::Converted, {64, 48}, false,
                              {"animated WebP: the first frame is used"}},
                    SlideCase{"adobe-rgb.png", Change::FromPng, {8, 8}, true, {}},
                    SlideCase{"broken-profile.png", Change::FromPng, {16, 12}, false,
                              {pictures::kUnusableProfileNote}}),
    [](const testing::TestParamInfo<SlideCase>& info) {
      std::string name = info.param.file;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

void PutU32(Bytes& b, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
}

// The HEIF or AVIF file with its image spatial extents (ispe) all set to a size.
Bytes WithExtents(Bytes file, uint32_t width, uint32_t height) {
  for (size_t at = 0; at + 16 <= file.size(); ++at) {
    if (std::equal(file.begin() + at, file.begin() + at + 4, "ispe")) {
      PutU32(file, at + 8, width, true);
      PutU32(file, at + 12, height, true);
    }
  }
  return file;
}

void Put24(Bytes& b, uint32_t v) {
  for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A lossless WebP (64 x 48) wrapped in an extended header (VP8X) that declares
// a canvas: as a still picture, or as the one frame of an animation, which
// may lie on a canvas larger than itself.
Bytes WebpWithCanvas(const Bytes& simple, uint32_t width, uint32_t height, bool animated) {
  Bytes out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0};
  out.push_back(animated ? 0x02 : 0);
  Put24(out, 0);
  Put24(out, width - 1);
  Put24(out, height - 1);
  const Bytes frame(simple.begin() + 12, simple.end());
  if (animated) {
    const Bytes anim{'A', 'N', 'I', 'M', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), anim.begin(), anim.end());
    Bytes anmf{'A', 'N', 'M', 'F', 0, 0, 0, 0};
    PutU32(anmf, 4, static_cast<uint32_t>(16 + frame.size()), false);
    Put24(anmf, 0);
    Put24(anmf, 0);
    Put24(anmf, 64 - 1);
    Put24(anmf, 48 - 1);
    Put24(anmf, 100);
    anmf.push_back(0);
    out.insert(out.end(), anmf.begin(), anmf.end());
  }
  out.insert(out.end(), frame.begin(), frame.end());
  PutU32(out, 4, static_cast<uint32_t>(out.size() - 8), false);
  return out;
}

class BadPictures : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  test::TempDir dir_;
  StdFileAccess files_;
};

long PeakKilobytes() {
#ifndef _WIN32
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#else
  return 0;
#endif
}

TEST_F(BadPictures, AreLeftOutWithTheirReasonAndNothingOfThemIsWritten) {
  const Bytes heic = ReadBytes(FixturePath("quadrants.heic")), avif = ReadBytes(FixturePath("quadrants.avif"));
  const Bytes webp = ReadBytes(FixturePath("quadrants-lossless.webp"));
  Bytes cutHeic(heic.begin(), heic.begin() + heic.size() * 2 / 3);
  Bytes otherCodec = avif;  // the image coded with a codec that cannot be decoded here
  std::copy_n("vvc1", 4, std::search(otherCodec.begin(), otherCodec.end(), "av01", "av01" + 4));
  // The image's item with no extent in the item locations: the AV1 decoder would be handed no
  // coded data at all (it complains on stderr, a build of it without NDEBUG aborts, and the
  // library's glue leaks what it made for it).
  Bytes noCodedData = avif;
  const auto iloc = std::search(noCodedData.begin(), noCodedData.end(), "iloc", "iloc" + 4);
  ASSERT_NE(iloc, noCodedData.end());
  const size_t extentCount = static_cast<size_t>(iloc - noCodedData.begin()) + 16;  // version 0, one item
  ASSERT_EQ(noCodedData[extentCount + 1], 1) << "one extent";
  noCodedData[extentCount + 1] = 0;
  Bytes lyingWebp = webp;  // the RIFF header claims more than the file holds
  PutU32(lyingWebp, 4, static_cast<uint32_t>(webp.size() + 5000), false);
  Bytes hugeJpeg = test::MakeJpeg(test::JpegPlan{});
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(hugeJpeg.data(), hugeJpeg.size())) {
    if (s.marker == 0xC0) {
      for (size_t at : {s.offset + 1, s.offset + 3}) {
        hugeJpeg[at] = 60000 >> 8;
        hugeJpeg[at + 1] = 60000 & 0xFF;
      }
    }
  }
  const std::string smallPng = (dir_ / "small.png").string();
  pictures::WritePng(smallPng, Bitmap(16, 16));
  Bytes hugePng = ReadBytes(smallPng);
  PutU32(hugePng, 16, 60000, true);
  PutU32(hugePng, 20, 60000, true);

  struct Case {
    std::string name;
    Bytes bytes;
    std::string reason;  // how the reason starts
  };
  const std::vector<Case> cases = {
      {"cut.heic", cutHeic, "broken HEIF picture ("},
      {"missing-tile.heic", ReadBytes(FixturePath("grid-missing-tile.heic")), "broken HEIF picture ("},
      {"other-codec.avif", otherCodec, "cannot read this kind of AVIF picture ("},
      {"no-coded-data.avif", noCodedData, "broken AVIF picture (an image of it has no coded data)"},
      {"lying.webp", lyingWebp, "broken WebP picture ("},
      {"lying-canvas.webp", WebpWithCanvas(webp, 640, 480, false), "not a readable WebP picture ("},
      {"huge.jpg", hugeJpeg, "the JPEG picture is too large: 60000 x 60000 pixels"},
      {"huge.png", hugePng, "the PNG picture is too large: 60000 x 60000 pixels"},
      {"huge.heic", WithExtents(heic, 60000, 60000), "the HEIF picture is too large ("},
      {"huge.avif", WithExtents(avif, 60000, 60000), "the AVIF picture is too large ("},
      // The coded image larger than the header says: the budget was checked on the header.
      {"small-header.avif", WithExtents(avif, 16, 12), "broken AVIF picture (its image is 64 x 48 pixels"},
      {"small-header.heic", WithExtents(heic, 16, 12), "broken HEIF picture ("},
      {"big.heic", WithExtents(heic, 20000, 20000), "the HEIF picture is too large: 20000 x 20000 pixels"},
      // A grid whose canvas is far larger than its primary image (found by fuzzing).
      {"huge-canvas.heic", ReadBytes(FixturePath("grid-huge-canvas.heic")),
       "the HEIF picture is too large (Memory allocation error: Security limit exceeded: Image size 28009x26161"},
      // Coded streams that declare far larger pictures than the header (for the
      // decoder to allocate before anything else checks them).
      {"coded-huge.heic", ReadBytes(FixturePath("coded-huge.heic")),
       "broken HEIF picture (its coded image is 16000 x 12000 pixels, its header says 64 x 48)"},
      {"coded-huge.avif", ReadBytes(FixturePath("coded-huge.avif")),
       "broken AVIF picture (its coded image is 8192 x 8192 pixels, its header says 64 x 48)"},
      {"alpha-coded-huge.avif", ReadBytes(FixturePath("alpha-coded-huge.avif")),
       "broken AVIF picture (its coded image is 8000 x 8000 pixels, its header says 64 x 48)"},
      {"huge.webp", WebpWithCanvas(webp, 60000, 60000, true), "the WebP picture is too large: 60000 x 60000 pixels"},
  };
  const std::string good = Put("good.heic", heic);
  std::vector<std::string> inputs{good};
  for (const Case& c : cases) {
    EXPECT_LT(c.bytes.size(), 2000u) << c.name << ": a few hundred bytes";
    inputs.push_back(Put(c.name, c.bytes));
  }
  PackRequest request;
  request.header.SetEffectMask(std::string(126, '1'));
  request.inputs = inputs;
  request.out = (dir_ / "out.mpf").string();
  request.onRefusal = OnRefusal::LeaveOut;
  const long before = PeakKilobytes();
  const PackResult result = Pack(files_, request);
  EXPECT_LT(PeakKilobytes() - before, 200 * 1024) << "no picture's declared size was allocated";
  EXPECT_EQ(result.slides, 1u);
  EXPECT_EQ(result.inputs[0].outcome, InputOutcome::Converted);
  for (size_t i = 0; i < cases.size(); ++i) {
    const InputResult& r = result.inputs[i + 1];
    EXPECT_EQ(r.outcome, InputOutcome::Refused) << cases[i].name;
    EXPECT_EQ(r.reason.substr(0, cases[i].reason.size()), cases[i].reason) << cases[i].name << ": " << r.reason;
  }
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
  }
}

}  // namespace
}  // namespace pavonix::authoring
