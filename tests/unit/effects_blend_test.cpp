/*
 * Checks the blend of a target picture T with a picture U at a weight a from 0 to 100. The checks
 * run from the multiplier that stands in for division by 100, to each blend path the processor can
 * run, to the bitmap routines built on them. The exact result is (100 - a) * t / 100 + a * u /
 * 100, with each half truncated on its own. The bitmap routines cover only the area both pictures
 * share. BlendBitmapsAndShow must match BlendBitmaps followed by a copy of the shared area into
 * the shown canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/transitions/blend.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

// Reference formula with each half truncated before adding. For example, t = u = 255 at a = 50
// gives 127 + 127 = 254, which TruncatesEachHalfOnItsOwn expects.
uint8_t ExactBlend(int32_t t, int32_t u, int32_t a) { return static_cast<uint8_t>((100 - a) * t / 100 + a * u / 100); }

// For each weight 0 to 99, the multiply and shift by 16 must equal integer division by 100 for all
// 256 byte values. The multiplier must also stay below 65536 so it fits a 16-bit lane.
TEST(BlendBitmaps, MultiplierDividesExactlyForEveryByteAndWeight) {
  for (int32_t c = 0; c <= 99; ++c) {
    const uint32_t m = blend_detail::BlendMultiplier(c);
    ASSERT_LT(m, 65536u) << "weight " << c << " does not fit a 16-bit lane";
    for (uint32_t t = 0; t <= 255; ++t) {
      ASSERT_EQ((t * m) >> 16, c * t / 100) << "weight " << c << ", byte " << t;
    }
  }
}

// Every (t, u) pair for every weight, through each code path this processor runs,
// with the result written back only, also copied out, and also streamed out to a
// misaligned address (which makes the vector paths start one byte at a time).
TEST(BlendBitmaps, MatchesTheExactFormulaForAllBytesAndWeights) {
  // Entry i holds its low byte in t and its high byte in u, so the first 65536 entries hold each
  // (t, u) pair once.
  std::vector<uint8_t> t0(65536 + 45), u(65536 + 45);  // +45: the vector loops' tails too
  for (size_t i = 0; i < t0.size(); ++i) {
    t0[i] = static_cast<uint8_t>(i & 0xFF);
    u[i] = static_cast<uint8_t>((i >> 8) & 0xFF);
  }
  struct Output {
    const char* label;
    bool copied;
    bool streamed;
    size_t misalignment;
  };
  // A null target blends in place only. A target also receives a copy. Streaming writes the copy 5
  // bytes past a 32-byte boundary.
  const Output outputs[] = {{"in place", false, false, 0}, {"copied", true, false, 0}, {"streamed", true, true, 5}};
  std::vector<uint8_t> exact(t0.size());
  for (const blend_detail::BlendPath& path : blend_detail::UsableBlendPaths()) {
    for (int32_t a = 1; a <= 99; ++a) {
      for (size_t i = 0; i < t0.size(); ++i) exact[i] = ExactBlend(t0[i], u[i], a);
      for (const Output& o : outputs) {
        std::vector<uint8_t> t = t0, out(t0.size() + 64, 0xCC);
        // Rounds up to the next 32-byte boundary, or a full 32 bytes when already aligned, then
        // adds the misalignment. That is at most 32 + 5 bytes into the 64 spare bytes, so the copy
        // stays inside out.
        uint8_t* target = out.data() + (32 - reinterpret_cast<uintptr_t>(out.data()) % 32) + o.misalignment;
        path.blend(t.data(), u.data(), t.size(), a, o.copied ? target : nullptr, o.streamed);
        // T is checked in every mode, since the blend always writes its result back into t.
        const auto wrong = std::mismatch(t.begin(), t.end(), exact.begin());
        ASSERT_TRUE(wrong.first == t.end()) << path.name << ", " << o.label << ": a " << a << ", t "
                                            << int(t0[wrong.first - t.begin()]) << ", u "
                                            << int(u[wrong.first - t.begin()]) << ": got " << int(*wrong.first)
                                            << ", expected " << int(*wrong.second);
        if (o.copied) {
          ASSERT_TRUE(std::equal(exact.begin(), exact.end(), target)) << path.name << ", " << o.label
                                                                             << " copy: a " << a;
        }
      }
    }
  }
  // The ends of the scale go through the bitmap routine: no-op and exact copy.
  for (int32_t a : {0, 100}) {
    // T's row y is the byte y throughout, and U's pixel x is grey level x, so a wrong copy or a
    // wrong no-op shows up.
    Bitmap T(256, 256), U(256, 256);
    for (int32_t y = 0; y < 256; ++y) {
      std::memset(T.Row(y), y, 3 * 256);
      for (int32_t x = 0; x < 256; ++x) U.SetPixel(x, y, {uint8_t(x), uint8_t(x), uint8_t(x)});
    }
    // Weight 0 must leave T as it was, and weight 100 must make it an exact copy of U.
    const Bitmap expected = a == 0 ? T : U;
    BlendBitmaps(T, U, a);
    EXPECT_EQ(test::DescribeDifference(expected, T), "") << "a " << a;
  }
}

// A single division would give (255 + 255) * 50 / 100 = 255. Separate truncation gives 254.
TEST(BlendBitmaps, TruncatesEachHalfOnItsOwn) {
  Bitmap T(3, 1), U(3, 1);
  T.Fill({255, 255, 255});
  U.Fill({255, 255, 255});
  BlendBitmaps(T, U, 50);
  EXPECT_EQ(T.Pixel(2, 0), (Color{254, 254, 254}));
}

// Only the top-left min(width) by min(height) area is blended. Pixels outside it keep their
// poisoned value.
TEST(BlendBitmaps, SizesThatDifferBlendOnlyWhatBothCover) {
  struct Case {
    const char* label;
    int32_t tw, th, uw, uh;
  };
  const Case cases[] = {
      {"target larger", 9, 7, 5, 3},
      {"target smaller", 5, 3, 9, 7},  // must not write past the target
      {"target narrower, taller", 4, 9, 8, 2},
  };
  for (const Case& c : cases) {
    Bitmap T = test::PoisonedBitmap(c.tw, c.th);
    Bitmap U(c.uw, c.uh);
    U.Fill({10, 20, 30});
    // Weight 100 makes each covered pixel equal U exactly, so covered and uncovered pixels can be
    // told apart.
    BlendBitmaps(T, U, 100);
    for (int32_t y = 0; y < c.th; ++y) {
      for (int32_t x = 0; x < c.tw; ++x) {
        const bool covered = x < c.uw && y < c.uh;
        // The test expects every uncovered pixel to keep the 0xCC bytes that PoisonedBitmap starts
        // with.
        const Color expected = covered ? Color{10, 20, 30} : Color{0xCC, 0xCC, 0xCC};
        ASSERT_EQ(T.Pixel(x, y), expected) << c.label << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// The expected pictures come from BlendBitmaps plus a row-by-row copy of the shared area. The
// returned rectangle must be that shared area.
TEST(BlendBitmaps, BlendAndShowIsBlendThenWholeCopy) {
  // The large cases are past the size from which the shown copy is streamed.
  struct Case {
    const char* label;
    int32_t w, h, shownW, shownH, a;
  };
  const Case cases[] = {
      {"same size", 37, 11, 37, 11, 35},
      {"larger target canvas", 37, 11, 45, 15, 60},
      {"smaller target canvas", 37, 11, 20, 6, 5},
      {"weight 0 still shows", 37, 11, 37, 11, 0},
      {"weight 100", 37, 11, 37, 11, 100},
      {"large, same size", 1701, 1700, 1701, 1700, 45},
      {"large, narrower and taller canvas", 1701, 1700, 1650, 1800, 95},
  };
  for (const Case& c : cases) {
    Bitmap T(c.w, c.h), U(c.w, c.h);
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        T.SetPixel(x, y, {uint8_t(7 * x), uint8_t(3 * y), uint8_t(x + y)});
        U.SetPixel(x, y, {uint8_t(200 - x), uint8_t(9 * y), uint8_t(x * y)});
      }
    }
    Bitmap expectedT = T;
    BlendBitmaps(expectedT, U, c.a);
    Bitmap expectedShown = test::PoisonedBitmap(c.shownW, c.shownH);
    // Only min(h, shownH) rows of 3 * min(w, shownW) bytes are copied, so the rest of the expected
    // canvas stays poisoned.
    for (int32_t y = 0; y < std::min(c.h, c.shownH); ++y) {
      std::memcpy(expectedShown.Row(y), expectedT.Row(y), 3 * static_cast<size_t>(std::min(c.w, c.shownW)));
    }
    Bitmap shown = test::PoisonedBitmap(c.shownW, c.shownH);
    const TRect changed = BlendBitmapsAndShow(T, U, c.a, shown);
    EXPECT_EQ(test::DescribeDifference(expectedT, T), "") << c.label;
    EXPECT_EQ(test::DescribeDifference(expectedShown, shown), "") << c.label;
    // For example, a 37x11 picture shown on a 45x15 canvas gives {0, 0, 37, 11}, and on a 20x6
    // canvas gives {0, 0, 20, 6}.
    EXPECT_EQ(changed, (TRect{0, 0, std::min(c.w, c.shownW), std::min(c.h, c.shownH)})) << c.label;
  }
}

}  // namespace
}  // namespace pavonix
