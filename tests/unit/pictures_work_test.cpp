// The picture work behind mpftool pack --fit and --upright and the Maker: area
// averaging against a plain per-pixel reference, the eight orientations, the
// Exif reader on good and broken data, lossless turns and the encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "pictures/area_scaler.h"
#include "pictures/exif_orientation.h"
#include "pictures/jpeg_encoder.h"
#include "pictures/jpeg_lossless.h"
#include "pictures/picture_orientation.h"
#include "tests/unit/picture_support.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

using pictures::PictureSize;
using test::Bytes;

Bitmap Noise(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  Bitmap b(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t v = random();
      b.SetPixel(x, y, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
    }
  }
  return b;
}

// Each target pixel straight from its definition: the source area it covers,
// [x * sw / dw, (x + 1) * sw / dw) by the same in y, with every source pixel
// weighted by the area it shares, in exact rationals.
Bitmap ReferenceAreaAverage(const Bitmap& s, int32_t dw, int32_t dh) {
  const int64_t sw = s.Width(), sh = s.Height();
  auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  Bitmap out(dw, dh);
  for (int64_t y = 0; y < dh; ++y) {
    for (int64_t x = 0; x < dw; ++x) {
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t j = 0; j < sh; ++j) {
        const int64_t wy = overlap(y * sh, (y + 1) * sh, j * dh, (j + 1) * dh);
        if (!wy) continue;
        for (int64_t i = 0; i < sw; ++i) {
          const int64_t wx = overlap(x * sw, (x + 1) * sw, i * dw, (i + 1) * dw);
          const Color c = s.Pixel(static_cast<int32_t>(i), static_cast<int32_t>(j));
          sum[0] += static_cast<uint64_t>(wx * wy) * c.B;
          sum[1] += static_cast<uint64_t>(wx * wy) * c.G;
          sum[2] += static_cast<uint64_t>(wx * wy) * c.R;
        }
      }
      // The weights of one target pixel add up to sw * sh.
      const auto total = static_cast<uint64_t>(sw * sh);
      auto mean = [&](uint64_t v) { return static_cast<uint8_t>((2 * v + total) / (2 * total)); };
      out.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), {mean(sum[0]), mean(sum[1]), mean(sum[2])});
    }
  }
  return out;
}

TEST(AreaScaler, MatchesThePerPixelReference) {
  struct Case {
    PictureSize from, to;
  };
  const Case cases[] = {
      {{10, 10}, {10, 10}},  {{10, 10}, {5, 5}},   {{10, 10}, {3, 7}},    {{17, 13}, {5, 4}},
      {{31, 7}, {30, 6}},    {{7, 31}, {1, 1}},    {{64, 3}, {9, 2}},     {{1, 40}, {1, 3}},
      {{97, 89}, {13, 11}},  {{50, 50}, {49, 1}},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    const Bitmap source = Noise(c.from.width, c.from.height, seed++);
    const Bitmap got = pictures::ScaleDown(source, c.to);
    EXPECT_EQ(test::DescribeDifference(ReferenceAreaAverage(source, c.to.width, c.to.height), got), "")
        << c.from.width << "x" << c.from.height << " to " << c.to.width << "x" << c.to.height;
  }
}

TEST(AreaScaler, KeepsFlatColoursExactly) {
  Bitmap flat(1000, 7);
  flat.Fill({1, 128, 255});
  const Bitmap got = pictures::ScaleDown(flat, {333, 2});
  Bitmap expected(333, 2);
  expected.Fill({1, 128, 255});
  EXPECT_EQ(test::DescribeDifference(expected, got), "");
}

TEST(FitWithin, KeepsProportionsAndNeverGrows) {
  struct Case {
    PictureSize picture, box, expected;
  };
  const Case cases[] = {
      {{6000, 4000}, {1920, 1080}, {1620, 1080}},  // height decides
      {{4000, 1000}, {1920, 1080}, {1920, 480}},   // width decides
      {{4000, 6000}, {1920, 1080}, {720, 1080}},   // portrait
      {{1920, 1080}, {1920, 1080}, {1920, 1080}},  // fits exactly
      {{800, 600}, {1920, 1080}, {800, 600}},      // smaller stays
      {{1921, 1080}, {1920, 1080}, {1920, 1079}},  // 1079.4 rounds down
      {{3, 2}, {2, 2}, {2, 1}},                    // 1.33 rounds down
      {{100000, 1}, {1920, 1080}, {1920, 1}},      // never below one pixel
      {{1, 100000}, {1920, 1080}, {1, 1080}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictures::FitWithin(c.picture, c.box), c.expected)
        << c.picture.width << "x" << c.picture.height << " in " << c.box.width << "x" << c.box.height;
  }
}

Bitmap MirroredLeftRight(const Bitmap& b) {
  Bitmap out(b.Width(), b.Height());
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) out.SetPixel(x, y, b.Pixel(b.Width() - 1 - x, y));
  }
  return out;
}

Bitmap TurnedClockwise(const Bitmap& b) {
  Bitmap out(b.Height(), b.Width());
  for (int32_t y = 0; y < out.Height(); ++y) {
    for (int32_t x = 0; x < out.Width(); ++x) out.SetPixel(x, y, b.Pixel(y, b.Height() - 1 - x));
  }
  return out;
}

// The EXIF orientations built from two plain steps: 2 mirrors, 3 and 8 turn
// twice and three times, 4 mirrors and turns twice, 6 turns once, 7 mirrors and
// turns once, and 5 turns once and then mirrors.
Bitmap ReferenceUpright(const Bitmap& stored, int orientation) {
  const bool mirrorFirst[] = {false, false, true, false, true, false, false, true, false};
  const int turns[] = {0, 0, 0, 2, 2, 1, 1, 1, 3};
  Bitmap b = stored;
  if (mirrorFirst[orientation]) b = MirroredLeftRight(b);
  for (int t = 0; t < turns[orientation]; ++t) b = TurnedClockwise(b);
  return orientation == 5 ? MirroredLeftRight(b) : b;
}

TEST(Upright, TurnsAndMirrorsEachOrientation) {
  const Bitmap stored = Noise(5, 3, 7);
  // Which stored corner comes out at the top left: (0,0) TL, (1,0) TR, (0,1) BL, (1,1) BR.
  const std::pair<int, int> topLeftFrom[] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int o = 1; o <= 8; ++o) {
    const Bitmap got = pictures::Upright(stored, o);
    EXPECT_EQ(test::DescribeDifference(ReferenceUpright(stored, o), got), "") << "orientation " << o;
    const auto [cx, cy] = topLeftFrom[o];
    EXPECT_EQ(got.Pixel(0, 0), stored.Pixel(cx * 4, cy * 2)) << "orientation " << o;
    EXPECT_EQ(pictures::SwapsSides(o), got.Width() == 3) << "orientation " << o;
  }
  EXPECT_EQ(pictures::Upright(stored, 0), stored);
  EXPECT_EQ(pictures::Upright(stored, 9), stored);
}

// Scaling and turning commute, which lets pack scale a photo as stored and turn
// only the small result.
TEST(Upright, CommutesWithAreaScaling) {
  const Bitmap stored = Noise(23, 11, 3);
  for (int o = 1; o <= 8; ++o) {
    const bool swap = pictures::SwapsSides(o);
    const Bitmap scaledFirst = pictures::Upright(pictures::ScaleDown(stored, {swap ? 4 : 9, swap ? 9 : 4}), o);
    const Bitmap turnedFirst = pictures::ScaleDown(pictures::Upright(stored, o), {9, 4});
    EXPECT_EQ(test::DescribeDifference(turnedFirst, scaledFirst), "") << "orientation " << o;
  }
}

TEST(ExifOrientation, ReadsTheTagInBothByteOrders) {
  for (const bool big : {false, true}) {
    for (int o = 1; o <= 8; ++o) {
      const Bytes exif = test::ExifPayload(o, big);
      const auto tag = pictures::FindExifOrientation(exif.data(), exif.size());
      ASSERT_TRUE(tag) << o;
      EXPECT_EQ(tag->value, o);
      EXPECT_EQ(tag->bigEndian, big);
    }
  }
  const Bytes none = test::ExifPayload(0, false);
  EXPECT_FALSE(pictures::FindExifOrientation(none.data(), none.size()));
}

TEST(ExifOrientation, RefusesBrokenDataWithoutReadingPastIt) {
  const Bytes good = test::ExifPayload(6, true);
  // Every cut of the payload: the tag is found only once its value is inside.
  for (size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    const auto tag = pictures::FindExifOrientation(cut.data(), cut.size());
    if (tag) {
      EXPECT_LE(tag->offset + 2, n) << n;
    }
  }
  struct Case {
    const char* label;
    size_t at;      // byte of the payload to change
    uint8_t value;
  };
  const Case cases[] = {
      {"not Exif", 0, 'e'},
      {"unknown byte order", 6, 'X'},
      {"not TIFF", 9, 43},
      {"IFD beyond the data", 10, 0x7F},
      {"orientation of type LONG", 6 + 8 + 2 + 12 + 3, 4},
      {"orientation with count 0", 6 + 8 + 2 + 12 + 7, 0},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    bad[c.at] = c.value;
    EXPECT_FALSE(pictures::FindExifOrientation(bad.data(), bad.size())) << c.label;
  }
  // An entry count far beyond the data reads only the entries that are there.
  Bytes many = good;
  many[6 + 8] = 0xFF;
  many[6 + 9] = 0xFF;
  const auto tag = pictures::FindExifOrientation(many.data(), many.size());
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->value, 6);
}

TEST(ExifOrientation, MarksUprightInPlace) {
  for (const bool big : {false, true}) {
    Bytes exif = test::ExifPayload(8, big);
    const Bytes before = exif;
    ASSERT_TRUE(pictures::MarkExifUpright(exif.data(), exif.size()));
    EXPECT_EQ(pictures::FindExifOrientation(exif.data(), exif.size())->value, 1);
    size_t changed = 0;
    for (size_t i = 0; i < exif.size(); ++i) changed += exif[i] != before[i];
    EXPECT_EQ(changed, 1u) << "only the value's low byte differs";
  }
  Bytes none = test::ExifPayload(0, false);
  EXPECT_FALSE(pictures::MarkExifUpright(none.data(), none.size()));
}

TEST(ExifOrientation, FindsTheFirstExifSegmentOfAJpegFile) {
  const Bitmap picture = test::Landmarks(16, 8);
  const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e', '.', 'c', 'o', 'm', 0};
  struct Case {
    const char* label;
    std::vector<std::pair<uint8_t, Bytes>> markers;
    int expected;
  };
  const Case cases[] = {
      {"no Exif", {}, 1},
      {"Exif 6", {{0xE1, test::ExifPayload(6, false)}}, 6},
      {"XMP before Exif", {{0xE1, xmp}, {0xE1, test::ExifPayload(3, true)}}, 3},
      {"first Exif wins", {{0xE1, test::ExifPayload(8, true)}, {0xE1, test::ExifPayload(6, true)}}, 8},
      {"undefined value", {{0xE1, test::ExifPayload(9, false)}}, 1},
      {"no tag", {{0xE1, test::ExifPayload(0, false)}}, 1},
  };
  for (const Case& c : cases) {
    const Bytes jpeg = test::JpegOf(picture, c.markers, 95);
    EXPECT_EQ(pictures::JpegOrientation(jpeg.data(), jpeg.size()), c.expected) << c.label;
  }
  // Fill bytes before a marker, and a file that breaks off inside a segment.
  Bytes jpeg = test::JpegOf(picture, {{0xE1, test::ExifPayload(5, false)}}, 95);
  jpeg.insert(jpeg.begin() + 2, {0xFF, 0xFF});
  EXPECT_EQ(pictures::JpegOrientation(jpeg.data(), jpeg.size()), 5);
  for (size_t n = 0; n < 40; ++n) EXPECT_EQ(pictures::JpegOrientation(jpeg.data(), n), 1) << n;
}

TEST(LosslessTurn, GivesTheUprightPicturesPixelsAndAnUprightTag) {
  const Bitmap stored = test::Landmarks(48, 32);  // whole 16x16 block groups
  const Bytes comment = {'k', 'e', 'e', 'p'};
  for (int o = 2; o <= 8; ++o) {
    const Bytes jpeg = test::JpegOf(stored, {{0xE1, test::ExifPayload(o, o % 2 == 0)}, {0xFE, comment}}, 95);
    const auto turned = pictures::TurnUprightLosslessly(jpeg.data(), jpeg.size(), o);
    ASSERT_TRUE(turned) << o;
    EXPECT_EQ(test::StoredOrientation(*turned), 1) << o;
    EXPECT_EQ(test::DescribeLooseDifference(pictures::Upright(test::Decoded(jpeg), o), test::Decoded(*turned), 4), "")
        << "orientation " << o;
    bool commentKept = false;
    for (const pictures::JpegSegment& s : pictures::MarkerSegments(turned->data(), turned->size())) {
      const uint8_t* payload = turned->data() + s.offset;
      commentKept = commentKept || (s.marker == 0xFE && Bytes(payload, payload + s.size) == comment);
    }
    EXPECT_TRUE(commentKept) << o;
  }
}

TEST(LosslessTurn, DeclinesWhenEdgeBlocksWouldMove) {
  // 4:2:0 groups blocks in 16x16 pixels; these sides end inside a group.
  const Bytes jpeg = test::JpegOf(test::Landmarks(40, 24), {{0xE1, test::ExifPayload(6, false)}}, 95);
  struct Case {
    int orientation;
    bool possible;
  };
  // Turning clockwise moves the bottom edge to the left; transposing moves no
  // edge to the top or left.
  const Case cases[] = {{2, false}, {3, false}, {4, false}, {5, true}, {6, false}, {7, false}, {8, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(pictures::TurnUprightLosslessly(jpeg.data(), jpeg.size(), c.orientation).has_value(), c.possible)
        << c.orientation;
  }
  const Bytes broken = {0xFF, 0xD8, 0xFF, 0xDB, 0, 2};
  EXPECT_THROW(pictures::TurnUprightLosslessly(broken.data(), broken.size(), 6), EJPEG);
}

TEST(JpegEncoder, RoundTripsAndCarriesMarkers) {
  const Bitmap picture = test::Landmarks(37, 21);
  const Bytes plain = pictures::EncodeJpeg(picture, 95);
  EXPECT_EQ(test::DescribeLooseDifference(picture, test::Decoded(plain), 8), "");
  EXPECT_EQ(plain, pictures::EncodeJpeg(picture, 95)) << "the same pixels give the same bytes";
  EXPECT_LT(pictures::EncodeJpeg(picture, 20).size(), plain.size());

  const auto first = pictures::MarkerSegments(plain.data(), plain.size());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].marker, 0xE0) << "JFIF without Exif";
  const Bytes exif = test::ExifPayload(1, false);
  const Bytes tagged = pictures::EncodeJpeg(picture, 95, {{0xE1, exif}});
  const auto segments = pictures::MarkerSegments(tagged.data(), tagged.size());
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments[0].marker, 0xE1) << "Exif first, no JFIF";
  EXPECT_EQ(Bytes(tagged.begin() + static_cast<ptrdiff_t>(segments[0].offset),
                  tagged.begin() + static_cast<ptrdiff_t>(segments[0].offset + segments[0].size)),
            exif);
}

}  // namespace
}  // namespace pavonix
