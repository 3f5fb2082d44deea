// 24-bit canvas pixels into the presenter's 32-bit buffer: every width and
// offset, both code paths, and nothing outside the area touched.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/pixel_convert.h"

namespace pavonix::test {
namespace {

// Each pixel's channels are built from x, y and x * 7 + y, so a pixel copied to the wrong place or
// channel rarely matches.
Bitmap Numbered(int32_t w, int32_t h) {
  Bitmap b(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      b.SetPixel(x, y, Color{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * 7 + y)});
    }
  }
  return b;
}

TEST(CopyToBgrx, CopiesExactlyTheAreaAtItsPlace) {
  struct Case {
    const char* label;
    TRect area;
    TRect copied;
  };
  const int32_t w = 37, h = 5;
  // The area is clipped to the bitmap and reversed corners are put in order; an area wholly
  // outside copies nothing and returns an empty rectangle.
  const Case cases[] = {
      {"whole", {0, 0, w, h}, {0, 0, w, h}},
      {"inner, odd width", {3, 1, 30, 4}, {3, 1, 30, 4}},
      {"one pixel", {36, 4, 37, 5}, {36, 4, 37, 5}},
      {"reaching outside", {-5, -5, 100, 2}, {0, 0, w, 2}},
      {"reversed corners", {10, 3, 2, 1}, {2, 1, 10, 3}},
      {"outside", {50, 0, 60, 5}, {}},
  };
  const Bitmap source = Numbered(w, h);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The target is prefilled with 0xCC, so any byte written outside the copied area shows up;
    // each row is w × 4 bytes.
    std::vector<uint8_t> target(static_cast<size_t>(w * h * 4), 0xCC);
    EXPECT_EQ(CopyToBgrx(source, c.area, target.data(), static_cast<size_t>(w) * 4), c.copied);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = &target[static_cast<size_t>((y * w + x) * 4)];
        const bool inside = x >= c.copied.Left && x < c.copied.Right && y >= c.copied.Top && y < c.copied.Bottom;
        const Color s = source.Pixel(x, y);
        if (inside) {
          // Inside the area, each pixel becomes blue, green, red, then a zero fourth byte.
          ASSERT_TRUE(p[0] == s.B && p[1] == s.G && p[2] == s.R && p[3] == 0) << "at " << x << "," << y;
        } else {
          ASSERT_TRUE(p[0] == 0xCC && p[1] == 0xCC && p[2] == 0xCC && p[3] == 0xCC) << "touched " << x << "," << y;
        }
      }
    }
  }
}

TEST(CopyToBgrx, BothRowVariantsGiveTheSameBytes) {
  std::vector<uint8_t> bgr(3 * 70);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 13 + 5);
  // Counts from 0 to 70 cover every remainder that a vectorised row may handle apart from its main
  // loop.
  for (size_t count = 0; count <= 70; ++count) {
    std::vector<uint8_t> a(4 * 70, 0xAA), b(4 * 70, 0xAA);
    pixel_convert_detail::RowScalar(bgr.data(), a.data(), count);
    pixel_convert_detail::RowSsse3(bgr.data(), b.data(), count);
    // The whole buffers, prefilled with 0xAA, are compared, so bytes beyond count must also agree
    // between the two variants.
    ASSERT_EQ(a, b) << count << " pixels";
  }
}

}  // namespace
}  // namespace pavonix::test
