/*
 * Tests the region set operations and the region builder, both against fixed expectations and
 * against plain pixel masks. A table of rectangle lists is built into regions, combined by unite,
 * intersect or xor, and compared rectangle by rectangle with the expected canonical banding. Point
 * queries are probed on a frame. Random tests repeat each operation as the same bitwise operation
 * on the masks from gdi_support and check that one union built two ways gives an equal region. The
 * builder tests show that Finish gives no region when nothing was added and starts a new
 * collection after each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transitions/random.h"
#include "engine/transitions/region.h"
#include "tests/unit/gdi_support.h"

namespace pavonix {
namespace {

using test::DescribeMaskDifference;
using test::Mask;
using test::MaskOf;
using test::TestSeed;

// The expected lists are compared as vectors, so they must match the exact bands and order that
// Rects yields, not just the pixels. For example, the frame case 6x6 xor a 2x2 centre gives a full
// top band for y 0–2. The middle band for y 2–4 splits into x 0–2 and 4–6, and a full bottom band
// covers y 4–6.
TEST(RegionOps, TableOfCombinations) {
  struct Case {
    std::string label;
    std::vector<TRect> a, b;
    enum { Or, And, Xor } op;
    std::vector<TRect> expected;  // canonical banding
  };
  const Case cases[] = {
      {"union of side by side rects merges them", {{0, 0, 5, 5}}, {{5, 0, 9, 5}}, Case::Or, {{0, 0, 9, 5}}},
      {"union of stacked rects merges bands", {{0, 0, 5, 5}}, {{0, 5, 5, 9}}, Case::Or, {{0, 0, 5, 9}}},
      {"union of an L", {{0, 0, 4, 4}}, {{0, 4, 8, 6}}, Case::Or, {{0, 0, 4, 4}, {0, 4, 8, 6}}},
      {"union with a gap", {{0, 0, 2, 2}}, {{4, 0, 6, 2}}, Case::Or, {{0, 0, 2, 2}, {4, 0, 6, 2}}},
      {"intersection of crossing rects", {{0, 0, 6, 6}}, {{3, 3, 9, 9}}, Case::And, {{3, 3, 6, 6}}},
      {"intersection of touching rects is empty", {{0, 0, 3, 3}}, {{3, 0, 6, 3}}, Case::And, {}},
      {"xor of a rect with itself is empty", {{0, 0, 3, 3}}, {{0, 0, 3, 3}}, Case::Xor, {}},
      {"xor makes a frame", {{0, 0, 6, 6}}, {{2, 2, 4, 4}}, Case::Xor,
       {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}},
      {"union with empty", {{1, 1, 2, 2}}, {}, Case::Or, {{1, 1, 2, 2}}},
      {"intersection with empty", {{1, 1, 2, 2}}, {}, Case::And, {}},
  };
  // Each case gets fresh builders, so no patch leaks from one case into the next.
  for (const Case& c : cases) {
    RegionBuilder ba, bb;
    for (const TRect& r : c.a) ba.Add(r);
    for (const TRect& r : c.b) bb.Add(r);
    // Finish gives no value when nothing was added, so an empty list becomes the default Region.
    // That is how the "with empty" cases get an empty operand. The first operand stays non-const
    // because the operation changes it in place.
    Region a = ba.Finish().value_or(Region{});
    const Region b = bb.Finish().value_or(Region{});
    // Only one of the three branches matches, since each case holds exactly one operator.
    if (c.op == Case::Or) a.Unite(b);
    if (c.op == Case::And) a.Intersect(b);
    if (c.op == Case::Xor) a.Xor(b);
    const std::vector<TRect> got(a.Rects().begin(), a.Rects().end());
    EXPECT_EQ(got, c.expected) << c.label;
    // After the operation, the region must still keep its own invariants as well as the expected
    // rectangles.
    EXPECT_TRUE(a.IsValid()) << c.label;
  }
}

// The frame is 0..6 with a hole of 2..4. Right and bottom edges are exclusive, so (6,5) and (5,6)
// are outside. The hole's top-left (2,2) belongs to the hole, while (4,3) lies on the hole's
// exclusive right edge and so is back in the frame.
TEST(RegionOps, QueriesOnAFrame) {
  Region frame = Region::FromRect(0, 0, 6, 6);
  frame.Xor(Region::FromRect(2, 2, 4, 4));
  EXPECT_EQ(frame.Bounds(), (TRect{0, 0, 6, 6}));
  // A region with no rectangles reports all-zero bounds.
  EXPECT_EQ(Region{}.Bounds(), (TRect{}));
  struct Probe {
    int32_t x, y;
    bool inside;
  };
  const Probe probes[] = {{0, 0, true},  {5, 5, true},  {6, 5, false}, {5, 6, false}, {2, 2, false},
                          {3, 3, false}, {1, 3, true},  {4, 3, true},  {-1, 0, false}, {0, -1, false}};
  for (const Probe& p : probes) EXPECT_EQ(frame.Contains(p.x, p.y), p.inside) << p.x << ", " << p.y;
}

// The reversed patch {15,15,5,5} is normalised to 5..15. Rows 0–5 hold only the first patch (x
// 0–10). Rows 5–10 hold both, joined into x 0–15. Rows 10–15 hold only the second (x 5–15).
TEST(RegionBuilder, OverlappingPatchesAreCutIntoBands) {
  RegionBuilder builder;
  builder.Add(TRect{0, 0, 10, 10});
  builder.Add(TRect{15, 15, 5, 5});  // corners reversed
  const Region r = *builder.Finish();
  const std::vector<TRect> got(r.Rects().begin(), r.Rects().end());
  EXPECT_EQ(got, (std::vector<TRect>{{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}));
}

// Random patches united by the builder, and random regions combined with each
// other, against the same operations on plain pixel masks.
TEST(RegionOps, RandomAgainstPixelMasks) {
  // The seed comes from PAVONIX_SEED when it is set, and the trace below prints it so a failing
  // iteration can be replayed.
  const uint64_t seed = TestSeed();
  Xoshiro256 random(seed);
  // FillRect clips every patch to this window on both sides, so the masks compare only the pixels
  // inside it.
  const TRect window{-4, -4, 44, 44};
  auto randomRect = [&] {
    const int32_t x = random.Random(48) - 4, y = random.Random(48) - 4;
    // The far corner may land left of or above the near one, or on it, so the builder must
    // normalise reversed patches and drop empty ones. NormalizeRect does the same for the mask.
    return TRect{x, y, x + random.Random(12) - 2, y + random.Random(12) - 2};  // either order, maybe empty
  };
  auto randomRegion = [&](Mask& mask) {
    RegionBuilder builder;
    const int n = random.Random(12);
    for (int i = 0; i < n; ++i) {
      const TRect r = randomRect();
      builder.Add(r);
      mask.FillRect(NormalizeRect(r));
    }
    std::optional<Region> result = builder.Finish();
    // Finish has a value exactly when at least one patch was added, even if every patch was empty.
    EXPECT_EQ(result.has_value(), n > 0);
    return result.value_or(Region{});
  };
  for (int iteration = 0; iteration < 400; ++iteration) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", iteration " + std::to_string(iteration));
    Mask ma(window), mb(window);
    const Region a = randomRegion(ma);
    const Region b = randomRegion(mb);
    // An assertion here stops the iteration on a broken builder before the operations run on bad
    // input.
    ASSERT_TRUE(a.IsValid());
    ASSERT_EQ(DescribeMaskDifference(ma, MaskOf(a, window)), "") << "builder";

    // Each operation works on its own copy of a, so all three start from the same operand.
    Region u = a, i = a, x = a;
    u.Unite(b);
    i.Intersect(b);
    x.Xor(b);
    Mask mu(window), mi(window), mx(window);
    // All masks share one window, so the same index names the same pixel in each. The bytes are 0
    // or 1, so bitwise or, and and xor give the set operations.
    for (size_t k = 0; k < ma.bits.size(); ++k) {
      mu.bits[k] = ma.bits[k] | mb.bits[k];
      mi.bits[k] = ma.bits[k] & mb.bits[k];
      mx.bits[k] = ma.bits[k] ^ mb.bits[k];
    }
    EXPECT_TRUE(u.IsValid() && i.IsValid() && x.IsValid());
    EXPECT_EQ(DescribeMaskDifference(mu, MaskOf(u, window)), "") << "unite";
    EXPECT_EQ(DescribeMaskDifference(mi, MaskOf(i, window)), "") << "intersect";
    EXPECT_EQ(DescribeMaskDifference(mx, MaskOf(x, window)), "") << "xor";
    // One canonical form per pixel set: the same union built two ways is equal.
    RegionBuilder both;
    // Adding whole regions to a builder must give the same canonical rectangles as Unite. Equality
    // compares the representation, not just the pixels.
    both.Add(a);
    both.Add(b);
    EXPECT_EQ(*both.Finish(), u);
    for (int probe = 0; probe < 20; ++probe) {
      const int32_t px = random.Random(48) - 4, py = random.Random(48) - 4;
      // This checks Contains directly, not only through the rectangles that MaskOf paints.
      ASSERT_EQ(u.Contains(px, py), mu.At(px, py) != 0) << px << ", " << py;
    }
    // Stop after the first failing iteration so the output shows one trace rather than hundreds.
    if (testing::Test::HasFailure()) break;
  }
}

TEST(RegionBuilder, NothingAddedGivesNoRegion) {
  RegionBuilder builder;
  EXPECT_FALSE(builder.Finish().has_value());
  // Zero width: Finish still returns a region because a patch was added, but that region is empty.
  builder.Add(TRect{3, 3, 3, 9});  // an empty patch still counts
  const std::optional<Region> r = builder.Finish();
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->IsEmpty());
  EXPECT_FALSE(builder.Finish().has_value()) << "Finish starts a new collection";
}

}  // namespace
}  // namespace pavonix
