// Colours into sRGB: every container's way of carrying a profile (JPEG APP2
// chains, PNG iCCP, HEIF colr, AVIF nclx, WebP ICCP) is converted, and the
// result matches Little CMS's own conversion of the same decoded pixels (in
// floating point, perceptual with black point compensation) within 2 per
// channel; pictures without a profile or tagged sRGB are not touched; a
// profile that cannot be used leaves the pixels as they are, with a note.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "pictures/colour_profile.h"
#include "pictures/picture_decoder.h"
#include "picture_support.h"

namespace pavonix::pictures {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) ADD_FAILURE() << "cannot read " << path;
  return bytes;
}

std::vector<uint8_t> Fixture(const std::string& name) {
  return ReadBytes(std::string(PAVONIX_TEST_DATA) + "/pictures/" + name);
}

// Display P3 as written out in its definition (D65, the sRGB curve), for the
// nclx case: the test does not borrow the code under test's primaries.
cmsHPROFILE DisplayP3() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, p);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

// Little CMS's conversion of the pixels, in floating point and unoptimised.
Bitmap Reference(const Bitmap& raw, cmsHPROFILE source) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE);
  EXPECT_NE(t, nullptr);
  Bitmap out(raw.Width(), raw.Height());
  for (int32_t y = 0; y < raw.Height(); ++y) {
    for (int32_t x = 0; x < raw.Width(); ++x) {
      const Color c = raw.Pixel(x, y);
      double in[3] = {c.R / 255.0, c.G / 255.0, c.B / 255.0}, o[3];
      cmsDoTransform(t, in, o, 1);
      auto byte = [](double v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5); };
      out.SetPixel(x, y, Color{byte(o[2]), byte(o[1]), byte(o[0])});
    }
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  return out;
}

int LargestDifference(const Bitmap& a, const Bitmap& b) {
  int most = 0;
  for (int32_t y = 0; y < a.Height(); ++y) {
    for (int32_t x = 0; x < a.Width(); ++x) {
      const Color p = a.Pixel(x, y), q = b.Pixel(x, y);
      most = std::max({most, std::abs(p.R - q.R), std::abs(p.G - q.G), std::abs(p.B - q.B)});
    }
  }
  return most;
}

struct ColourCase {
  const char* file;
  const char* profile;  // the profile the reference converts from; "P3" for Display P3; "" when untouched
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.file; }

class Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Colours, ConvertedAsLittleCmsConvertsThemOrLeftAlone) {
  const ColourCase& c = GetParam();
  const std::vector<uint8_t> data = Fixture(c.file);
  ReadOptions asStored;
  asStored.toSrgb = false;
  const Picture raw = ReadPicture(data, c.file, asStored);
  const Picture converted = ReadPicture(data, c.file);
  EXPECT_EQ(converted.info.notes, std::vector<std::string>{});
  if (std::string(c.profile).empty()) {
    EXPECT_FALSE(converted.recoloured);
    EXPECT_TRUE(converted.pixels == raw.pixels) << "untouched";
    return;
  }
  EXPECT_TRUE(converted.recoloured);
  cmsHPROFILE source = std::string(c.profile) == "P3"
                           ? DisplayP3()
                           : cmsOpenProfileFromFile((std::string("/usr/share/color/icc/colord/") + c.profile).c_str(), "r");
  ASSERT_NE(source, nullptr);
  const Bitmap reference = Reference(raw.pixels, source);
  cmsCloseProfile(source);
  EXPECT_LE(LargestDifference(reference, converted.pixels), 2);
  EXPECT_GE(LargestDifference(raw.pixels, converted.pixels), 10) << "the profile makes a visible difference";
}

INSTANTIATE_TEST_SUITE_P(Pictures, Colours,
                         testing::Values(ColourCase{"adobe-rgb.png", "AdobeRGB1998.icc"},
                                         ColourCase{"ramp-adobe.jpg", "AdobeRGB1998.icc"},
                                         ColourCase{"ramp-adobe.heic", "AdobeRGB1998.icc"},
                                         ColourCase{"ramp-prophoto.webp", "ProPhotoRGB.icc"},
                                         ColourCase{"ramp-p3.avif", "P3"},
                                         ColourCase{"ramp-srgb.jpg", ""}, ColourCase{"quadrants.avif", ""},
                                         ColourCase{"quadrants-lossless.webp", ""}),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// What Pillow's ImageCms (Little CMS underneath) makes of Adobe RGB (200,120,40):
//   ImageCms.profileToProfile(im, adobe, ImageCms.createProfile("sRGB"), renderingIntent=0,
//                             flags=ImageCms.FLAGS["BLACKPOINTCOMPENSATION"])  ->  (224,121,25)
TEST(Colours, AdobeRgbOrangeComesOutAsPillowConvertsIt) {
  const Picture picture = ReadPicture(Fixture("adobe-rgb.png"), "adobe-rgb.png");
  const Color got = picture.pixels.Pixel(4, 4);
  EXPECT_LE(std::abs(got.R - 224), 2);
  EXPECT_LE(std::abs(got.G - 121), 2);
  EXPECT_LE(std::abs(got.B - 25), 2);
}

// A profile larger than one marker is split over several APP2 segments, which
// may come in any order; one missing makes the profile unusable.
TEST(Colours, JpegProfilesChainedOverSeveralMarkers) {
  const std::vector<uint8_t> icc = ReadBytes("/usr/share/color/icc/colord/AdobeRGB1998.icc");
  const Bitmap picture = test::Landmarks(24, 16);
  auto chain = [&](std::vector<int> order, int parts) {
    std::vector<std::pair<uint8_t, test::Bytes>> markers;
    const size_t piece = (icc.size() + parts - 1) / parts;
    for (int n : order) {
      test::Bytes payload{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<uint8_t>(n),
                          static_cast<uint8_t>(parts)};
      const size_t from = piece * (n - 1), to = std::min(icc.size(), from + piece);
      payload.insert(payload.end(), icc.begin() + from, icc.begin() + to);
      markers.push_back({0xE2, payload});
    }
    return test::JpegOf(picture, markers, 100);
  };
  ReadOptions asStored;
  asStored.toSrgb = false;
  const test::Bytes whole = chain({1}, 1);
  const Picture one = ReadPicture(whole, "one.jpg");
  EXPECT_TRUE(one.recoloured);
  EXPECT_EQ(one.info.colour.icc, icc);
  for (const std::vector<int>& order : {std::vector<int>{1, 2, 3}, std::vector<int>{3, 1, 2}}) {
    const Picture three = ReadPicture(chain(order, 3), "three.jpg");
    EXPECT_EQ(three.info.colour.icc, icc);
    EXPECT_TRUE(three.pixels == one.pixels);
  }
  const test::Bytes broken = chain({1, 3}, 3);
  const Picture gap = ReadPicture(broken, "gap.jpg");
  EXPECT_FALSE(gap.recoloured);
  EXPECT_EQ(gap.info.notes, std::vector<std::string>{kUnusableProfileNote});
  EXPECT_TRUE(gap.pixels == ReadPicture(broken, "gap.jpg", asStored).pixels);
}

TEST(Colours, AProfileThatCannotBeUsedIsTakenAsSrgbWithANote) {
  const std::vector<uint8_t> data = Fixture("broken-profile.png");
  ReadOptions asStored;
  asStored.toSrgb = false;
  const Picture picture = ReadPicture(data, "broken-profile.png");
  EXPECT_FALSE(picture.recoloured);
  EXPECT_EQ(picture.info.notes, std::vector<std::string>{kUnusableProfileNote});
  EXPECT_TRUE(picture.pixels == ReadPicture(data, "broken-profile.png", asStored).pixels);
  // A profile for Lab data, bytes that are no profile, high dynamic range.
  ColourTag lab;
  lab.icc = ReadBytes("/usr/share/color/icc/ITULab.icc");
  EXPECT_TRUE(SrgbConversion(lab).Unusable());
  ColourTag junk;
  junk.icc.assign(200, 0xAB);
  EXPECT_TRUE(SrgbConversion(junk).Unusable());
  ColourTag hdr;
  hdr.nclx = ColourTag::Primaries{0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f, 9, 16};
  EXPECT_TRUE(SrgbConversion(hdr).Unusable()) << "PQ";
}

}  // namespace
}  // namespace pavonix::pictures
