/*
 * DecodeJpeg is checked against JPEG files that test::MakeJpeg encodes from a JpegPlan. The plan's
 * pixel function paints the picture, and its fields pick the colour space, progressive or
 * arithmetic coding, and quality. The cases cover colour conversion for every colour space, edge
 * blocks of odd sizes, and refusals that must raise EJPEG with a given code and message. They also
 * cover small files that still decode, reuse of an emptied bitmap's memory, cancellation through
 * nested JpegCancelScope objects, and damaged data that libjpeg reads without complaint. Where a
 * decode must fail, the target starts as a PoisonedBitmap, and comparing it with a fresh one
 * through DescribeDifference proves the failure left it as it was.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <jerror.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "tests/unit/package_support.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

using test::Bytes;
using test::JpegKind;
using test::JpegPlan;
using Pixel = std::array<uint8_t, 4>;

// Four 16x16 patches, each made of whole blocks and whole chroma MCUs, so that
// their centres carry the colour without bleeding from the neighbours.
JpegPlan Quadrants(JpegKind kind, bool progressive, Pixel tl, Pixel tr, Pixel bl, Pixel br) {
  // 32 x 32 so that each quadrant is 16 x 16; the lambda captures the four pixels by value, so the
  // plan stays usable after the arguments are gone.
  JpegPlan plan;
  plan.width = 32;
  plan.height = 32;
  plan.kind = kind;
  plan.progressive = progressive;
  // x and y pick the quadrant: (20, 5) has y < 16 and x >= 16, so it gets tr.
  plan.pixel = [=](int x, int y) { return y < 16 ? (x < 16 ? tl : tr) : (x < 16 ? bl : br); };
  return plan;
}

// Used only in failure messages, to print both colours of a mismatch.
std::string Describe(Color c) {
  return "RGB(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// Every channel must lie within tolerance, which absorbs the loss of JPEG coding; with tolerance
// 6, (3, 0, 250) passes for (0, 0, 255).
bool Near(Color a, Color b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

TEST(DecodeJpeg, EveryColourSpaceGivesTrueColours) {
  // RGB patches for the RGB kinds; ink for the CMYK kinds.
  const Pixel red{255, 0, 0, 0}, green{0, 255, 0, 0}, blue{0, 0, 255, 0}, grey{100, 100, 100, 0};
  // The CMYK kinds take the amount of each ink, so full cyan ink is the first channel, and full
  // magenta plus full yellow makes red.
  const Pixel cyanInk{255, 0, 0, 0}, redInk{0, 255, 255, 0}, halfBlackInk{0, 0, 0, 128}, noInk{0, 0, 0, 0};
  // Color literals take the channels in the reverse order of Pixel: the red pixel {255, 0, 0} is
  // expected as {0, 0, 255}, and the blue one as {255, 0, 0}.
  const Color expectRed{0, 0, 255}, expectGreen{0, 255, 0}, expectBlue{255, 0, 0}, expectGrey{100, 100, 100};
  // Half black ink is 128 of 255, which leaves 255 - 128 = 127 in every channel; no ink at all
  // leaves white.
  const Color expectCyan{255, 255, 0}, expectHalf{127, 127, 127}, expectWhite{255, 255, 255};

  struct Case {
    const char* label;
    JpegPlan plan;
    Color expected[4];  // top left, top right, bottom left, bottom right
  };
  const Case cases[] = {
      {"greyscale", Quadrants(JpegKind::Grey, false, {0}, {255}, {100}, {200}),
       {{0, 0, 0}, {255, 255, 255}, {100, 100, 100}, {200, 200, 200}}},
      {"YCbCr", Quadrants(JpegKind::YCbCr, false, red, green, blue, grey),
       {expectRed, expectGreen, expectBlue, expectGrey}},
      {"YCbCr progressive", Quadrants(JpegKind::YCbCr, true, red, green, blue, grey),
       {expectRed, expectGreen, expectBlue, expectGrey}},
      {"RGB", Quadrants(JpegKind::Rgb, false, red, green, blue, grey),
       {expectRed, expectGreen, expectBlue, expectGrey}},
      {"CMYK without Adobe marker", Quadrants(JpegKind::Cmyk, false, cyanInk, redInk, halfBlackInk, noInk),
       {expectCyan, expectRed, expectHalf, expectWhite}},
      {"Adobe inverted CMYK", Quadrants(JpegKind::AdobeCmyk, false, cyanInk, redInk, halfBlackInk, noInk),
       {expectCyan, expectRed, expectHalf, expectWhite}},
      {"Adobe CMYK progressive", Quadrants(JpegKind::AdobeCmyk, true, cyanInk, redInk, halfBlackInk, noInk),
       {expectCyan, expectRed, expectHalf, expectWhite}},
      {"YCCK", Quadrants(JpegKind::Ycck, false, cyanInk, redInk, halfBlackInk, noInk),
       {expectCyan, expectRed, expectHalf, expectWhite}},
  };
  // The middle of each 16 x 16 patch, eight pixels from every edge, where chroma subsampling
  // cannot mix in a neighbour's colour.
  const int centres[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
  for (const Case& c : cases) {
    const Bytes jpeg = test::MakeJpeg(c.plan);
    // A 3 x 3 poisoned bitmap, so the decode must resize it to 32 x 32 before the size checks can
    // pass.
    Bitmap bitmap = test::PoisonedBitmap(3, 3);
    DecodeJpeg(jpeg.data(), jpeg.size(), bitmap);
    ASSERT_EQ(bitmap.Width(), 32) << c.label;
    ASSERT_EQ(bitmap.Height(), 32) << c.label;
    for (int i = 0; i < 4; ++i) {
      const Color got = bitmap.Pixel(centres[i][0], centres[i][1]);
      EXPECT_TRUE(Near(got, c.expected[i], 6))
          << c.label << ", patch " << i << ": expected " << Describe(c.expected[i]) << ", got " << Describe(got);
    }
  }
}

// 37 x 23 is a multiple of neither 8 nor 16, so the right and bottom MCUs are partial, and the
// decoder must still fill their pixels.
TEST(DecodeJpeg, OddSizesFillEveryPixel) {
  JpegPlan plan;
  plan.width = 37;
  plan.height = 23;
  plan.pixel = [](int, int) { return Pixel{60, 120, 180, 0}; };
  const Bytes jpeg = test::MakeJpeg(plan);
  // Larger than the picture, so the bitmap has to shrink, and any poisoned pixel left over would
  // show up below.
  Bitmap bitmap = test::PoisonedBitmap(50, 50);
  DecodeJpeg(jpeg.data(), jpeg.size(), bitmap);
  ASSERT_EQ(bitmap.Width(), 37);
  ASSERT_EQ(bitmap.Height(), 23);
  // 112 matches 37 pixels of three bytes, 111 bytes, rounded up to a multiple of four.
  EXPECT_EQ(bitmap.Stride(), 112u);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      // ASSERT stops at the first bad pixel instead of reporting up to 851 of them.
      ASSERT_TRUE(Near(bitmap.Pixel(x, y), Color{180, 120, 60}, 4))
          << "pixel (" << x << ", " << y << ") is " << Describe(bitmap.Pixel(x, y));
    }
  }
}

// Each case must throw EJPEG with the expected code and text, and the bitmap must come out exactly
// as it went in.
TEST(DecodeJpeg, RefusalsRaiseAndLeaveTheBitmapAlone) {
  JpegPlan plan;
  plan.width = 64;
  plan.height = 64;
  // x * 4 and y * 4 reach at most 252 over 64 pixels, so the gradient never wraps in uint8_t.
  plan.pixel = [](int x, int y) { return Pixel{uint8_t(x * 4), uint8_t(y * 4), 77, 0}; };
  const Bytes baseline = test::MakeJpeg(plan);
  plan.progressive = true;
  const Bytes progressive = test::MakeJpeg(plan);
  // Tall enough that libjpeg cannot make do with a few rows of its buffers.
  plan.height = 256;
  const Bytes tallProgressive = test::MakeJpeg(plan);

  // Three scans are fewer than the progressive fixture has, as its expected refusal shows.
  JpegLimits fewScans;
  fewScans.maxScans = 3;
  JpegLimits littleMemory;
  // 4096 bytes is less than the whole-image buffers of the 64 x 256 progressive file need, as the
  // expected message states.
  littleMemory.maxDecoderMemory = 4096;

  struct Case {
    const char* label;
    Bytes data;
    JpegLimits limits;
    int code;
    std::string message;  // empty: "JPEG error #<code>"
  };
  // Each size check reports its own JERR code. A declared size that the data is far too short to
  // hold is refused as JERR_INPUT_EOF, with a message naming the file's byte count, which is why
  // those messages are built from the fixtures' sizes.
  const Case cases[] = {
      {"empty payload", {}, {}, JERR_INPUT_EMPTY, ""},
      {"not a JPEG", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, {}, JERR_NO_SOI, ""},
      {"cut inside the header", Bytes(baseline.begin(), baseline.begin() + 30), {}, JERR_NO_IMAGE, ""},
      {"declared 65500 x 65500", test::WithDeclaredSize(baseline, 65500, 65500), {}, JERR_IMAGE_TOO_BIG,
       "JPEG image too large: 65500 x 65500 pixels"},
      {"declared 20000 x 20000", test::WithDeclaredSize(progressive, 20000, 20000), {}, JERR_IMAGE_TOO_BIG,
       "JPEG image too large: 20000 x 20000 pixels"},
      {"more scans than allowed", progressive, fewScans, JERR_BAD_PROGRESSION, "JPEG image has more than 3 scans"},
      {"whole-image buffers beyond the memory cap", tallProgressive, littleMemory, JERR_NO_BACKING_STORE,
       "JPEG image too large to decode: 64 x 256 pixels need more than 4096 bytes"},
      {"2^28 pixels declared by a tiny progressive file", test::WithDeclaredSize(progressive, 16384, 16384), {},
       JERR_INPUT_EOF,
       "JPEG image too large for its data: 16384 x 16384 pixels in " + std::to_string(progressive.size()) +
           " bytes"},
      {"64 megapixels declared by a tiny baseline file", test::WithDeclaredSize(baseline, 8000, 8000), {},
       JERR_INPUT_EOF,
       "JPEG image too large for its data: 8000 x 8000 pixels in " + std::to_string(baseline.size()) + " bytes"},
  };
  for (const Case& c : cases) {
    Bitmap bitmap = test::PoisonedBitmap(5, 4);
    try {
      // The limits go in as a fourth argument; cases with {} use the defaults.
      DecodeJpeg(c.data.data(), c.data.size(), bitmap, c.limits);
      // Reached only when no exception was thrown, which is recorded as a failure of that case.
      ADD_FAILURE() << c.label << ": decoded without an error";
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.Code(), c.code) << c.label << ": " << e.what();
      // An empty message in the case stands for the default text that a code without its own
      // message gets.
      const std::string expected = c.message.empty() ? "JPEG error #" + std::to_string(c.code) : c.message;
      EXPECT_EQ(e.what(), expected) << c.label;
    }
    // Compared with a fresh 5 x 4 poisoned bitmap, an empty description means the failed decode
    // changed nothing.
    EXPECT_EQ(test::DescribeDifference(test::PoisonedBitmap(5, 4), bitmap), "") << c.label;
  }
}

TEST(DecodeJpeg, SmallFilesThatHoldTheWholePictureDecode) {
  // Black 2048 x 2048 4:2:0 has 98304 blocks; Huffman coding needs at least one bit
  // for each, 12288 bytes.  A progressive file comes close to that (one bit per
  // block in its first scan); arithmetic coding goes far below it.
  const auto black = [](int, int) { return Pixel{0, 0, 0, 0}; };
  // The products wrap in uint8_t and give fine noise, so even at quality 1 the 1024 x 1024 file is
  // not tiny, yet it must stay under 1 MiB.
  const auto grain = [](int x, int y) { return Pixel{uint8_t(x * 37 ^ y * 11), uint8_t(x + y), uint8_t(y * 3), 0}; };
  struct Case {
    const char* label;
    int size;
    bool progressive;
    bool arithmetic;
    int quality;
    std::function<Pixel(int, int)> pixel;
    size_t atMost;  // bytes the fixture must stay within to make its point
  };
  const Case cases[] = {
      {"black, progressive", 2048, true, false, 75, black, 40000},
      {"black, arithmetic", 2048, false, true, 75, black, 12288},
      {"black, arithmetic progressive", 2048, true, true, 75, black, 12288},
      {"grain at quality 1", 1024, false, false, 1, grain, 1u << 20},
  };
  for (const Case& c : cases) {
    JpegPlan plan;
    plan.width = plan.height = c.size;
    plan.progressive = c.progressive;
    plan.arithmetic = c.arithmetic;
    plan.quality = c.quality;
    plan.pixel = c.pixel;
    const Bytes jpeg = test::MakeJpeg(plan);
    // Guards the fixture itself: a file larger than atMost would decode without showing that a
    // small file is accepted.
    EXPECT_LE(jpeg.size(), c.atMost) << c.label;
    Bitmap bitmap;
    // Counterpart of the "too large for its data" refusals: these files are small for their pixel
    // count, yet hold the whole picture and must decode.
    ASSERT_NO_THROW(DecodeJpeg(jpeg.data(), jpeg.size(), bitmap)) << c.label << ", " << jpeg.size() << " bytes";
    EXPECT_EQ(bitmap.Width(), c.size) << c.label;
  }
}

TEST(DecodeJpeg, AnEmptyBitmapIsDecodedIntoAndStaysEmptyOnFailure) {
  JpegPlan plan;
  plan.width = 40;
  plan.height = 30;
  const Bytes jpeg = test::MakeJpeg(plan);
  Bitmap bitmap(64, 64);
  // SetSize(0, 0) empties the bitmap but, as the pointer check below expects, keeps its 64 x 64
  // memory.
  bitmap.SetSize(0, 0);
  const uint8_t* memory = bitmap.Data();
  DecodeJpeg(jpeg.data(), jpeg.size(), bitmap);
  EXPECT_EQ(bitmap.Width(), 40);
  // 40 x 30 fits in the memory of the 64 x 64 bitmap, so the decode must write into it rather than
  // allocate anew.
  EXPECT_EQ(bitmap.Data(), memory) << "the bitmap's own memory was not reused";

  bitmap.SetSize(0, 0);
  const Bytes cut(jpeg.begin(), jpeg.begin() + 30);
  EXPECT_THROW(DecodeJpeg(cut.data(), cut.size(), bitmap), EJPEG);
  // The failed decode must not leave a partly sized bitmap behind: it stays empty.
  EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(DecodeJpeg, ACancelledDecodeIsAbandonedAtOnce) {
  JpegPlan plan;
  plan.width = 64;
  plan.height = 256;
  const Bytes baseline = test::MakeJpeg(plan);
  plan.progressive = true;
  const Bytes progressive = test::MakeJpeg(plan);

  struct Case {
    const char* label;
    const Bytes* jpeg;
    int answersBeforeStop;  // the question is asked for every row and piece of input
  };
  const Case cases[] = {
      {"baseline, before the first row", &baseline, 0},
      {"baseline, after some rows", &baseline, 40},
      {"progressive, while reading its scans", &progressive, 5},
  };
  for (const Case& c : cases) {
    int asked = 0;
    // The callback is the question the decoder asks. It answers "stop" once it has been asked more
    // than answersBeforeStop times: with 40, calls 1 to 40 go on and call 41 stops.
    JpegCancelScope scope([&] { return ++asked > c.answersBeforeStop; });
    Bitmap bitmap = test::PoisonedBitmap(5, 4);
    EXPECT_THROW(DecodeJpeg(c.jpeg->data(), c.jpeg->size(), bitmap), EAbort) << c.label;
    // Exactly one question past the allowed ones; any later call would mean the decoder kept
    // working after being told to stop.
    EXPECT_EQ(asked, c.answersBeforeStop + 1) << c.label << ": went on after the stop";
    EXPECT_EQ(test::DescribeDifference(test::PoisonedBitmap(5, 4), bitmap), "") << c.label;
  }

  // Scopes nest: an inner one that never stops lets the decode through, and the
  // outer one counts again once it is gone.
  JpegCancelScope stop([] { return true; });
  {
    // The innermost scope decides: this one never stops, so the outer stop is not consulted while
    // it lives.
    JpegCancelScope goOn([] { return false; });
    Bitmap bitmap;
    EXPECT_NO_THROW(DecodeJpeg(baseline.data(), baseline.size(), bitmap));
  }
  Bitmap bitmap;
  // With goOn destroyed, the outer scope is innermost again and aborts the same decode.
  EXPECT_THROW(DecodeJpeg(baseline.data(), baseline.size(), bitmap), EAbort);
}

TEST(DecodeJpeg, CorruptDataDecodesSilentlyAsLibjpegDoes) {
  JpegPlan plan;
  plan.width = 64;
  plan.height = 64;
  // Red varying between 200 and 215 with x * y, with green and blue at 30.
  plan.pixel = [](int x, int y) { return Pixel{uint8_t(200 + (x * y) % 16), 30, 30, 0}; };
  const Bytes whole = test::MakeJpeg(plan);
  size_t scan = 0;
  // Finds the first 0xFF 0xDA pair, the start-of-scan marker; the loop ends as soon as scan is
  // set.
  for (size_t i = 0; i + 1 < whole.size() && scan == 0; ++i) {
    if (whole[i] == 0xFF && whole[i + 1] == 0xDA) scan = i;
  }
  ASSERT_GT(scan, 0u) << "no SOS marker";

  struct Case {
    const char* label;
    Bytes data;
  };
  // Dropping the last two bytes removes the end-of-image marker.
  Bytes noEnd(whole.begin(), whole.end() - 2);
  // Midway between the scan marker and the end, so the cut falls inside the coded picture data.
  Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>((scan + whole.size()) / 2));
  Bytes trailing = whole;
  trailing.insert(trailing.end(), {1, 2, 3, 4});
  const Case cases[] = {
      {"no end marker", noEnd}, {"cut inside the picture data", half}, {"junk after the end", trailing}};
  for (const Case& c : cases) {
    Bitmap bitmap;
    ASSERT_NO_THROW(DecodeJpeg(c.data.data(), c.data.size(), bitmap)) << c.label;
    EXPECT_EQ(bitmap.Width(), 64) << c.label;
    EXPECT_EQ(bitmap.Height(), 64) << c.label;
    // Pixel (0, 0) is decoded from data before any cut, so it keeps its colour. The tolerance of
    // 12 covers the 200 to 215 range of the red channel, which is the last value in Color order.
    EXPECT_TRUE(Near(bitmap.Pixel(0, 0), Color{30, 30, 200}, 12)) << c.label << ": " << Describe(bitmap.Pixel(0, 0));
  }
}

}  // namespace
}  // namespace pavonix
