// Captions: the date as people write it, the caption file's first line (and
// what is not text), and the drawing: light text with a dark shadow, in the
// lower right corner inside the margin, readable on white and on black.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "pictures/caption.h"

namespace pavonix::pictures {
namespace {

TEST(Caption, WritesTheDateAsPeopleDo) {
  struct Case {
    const char* exif;
    const char* shown;
  };
  const Case cases[] = {
      {"2019:07:14 09:30:15", "14 July 2019"}, {"2001:01:01 00:00:00", "1 January 2001"},
      {"1999:12:31 23:59:59", "31 December 1999"}, {"0019:02:14 09:30:15", "14 February 0019"}, {"2019:13:01 00:00:00", ""}, {"2019:00:10 00:00:00", ""},
      {"2019:07:00 00:00:00", ""}, {"0000:07:14 00:00:00", ""}, {"2019-07-14 09:30:15", ""}, {"2019:07", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionDate(c.exif), c.shown) << c.exif;
}

TEST(Caption, TakesTheFirstLineOfATextFileAndRefusesWhatIsNotUtf8) {
  struct Case {
    const char* label;
    std::string bytes;
    std::optional<std::string> caption;
  };
  const Case cases[] = {
      {"one line", "On the beach", "On the beach"},
      {"the first of several", "On the beach\nwith Anna\n", "On the beach"},
      {"Windows line ends", "On the beach\r\nwith Anna", "On the beach"},
      {"blanks around", "  \tOn the beach \t\n", "On the beach"},
      {"byte order mark", "\xEF\xBB\xBF\xCE\xA0\xCE\xB1\xCF\x81\xCE\xB1\xCE\xBB\xCE\xAF\xCE\xB1",
       "\xCE\xA0\xCE\xB1\xCF\x81\xCE\xB1\xCE\xBB\xCE\xAF\xCE\xB1"},
      {"Chinese", "\xE6\xB5\xB7\xE6\xBB\xA9", "\xE6\xB5\xB7\xE6\xBB\xA9"},
      {"a tab inside", "a\tb", "a b"},
      {"empty", "", ""},
      {"an empty first line", "\nlater", ""},
      {"Latin-1", "Caf\xE9", std::nullopt},
      {"a stray continuation byte", "\x80""abc", std::nullopt},
      {"overlong", "\xC0\xAF", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"cut off", "\xE6\xB5", std::nullopt},
      {"UTF-16", std::string("\xFF\xFEO\0n\0", 6), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionFromFile(c.bytes), c.caption) << c.label;
}

Bitmap Plain(int32_t w, int32_t h, Color c) {
  Bitmap b(w, h);
  b.Fill(c);
  return b;
}

// The smallest rectangle holding every pixel that differs from c.
TRect Changed(const Bitmap& b, Color c) {
  TRect r{};
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (!(b.Pixel(x, y) == c)) r = UnionRect(r, {x, y, x + 1, y + 1});
    }
  }
  return r;
}

TEST(Caption, DrawsLightTextOnADarkShadowInTheLowerRightCorner) {
  const int32_t width = 960, height = 540;  // em 16, margin 21
  const int32_t margin = CaptionMargin(height);
  for (const Color background : {Color{255, 255, 255}, Color{0, 0, 0}, Color{128, 128, 128}}) {
    Bitmap slide = Plain(width, height, background);
    DrawCaption(slide, "14 July 2019", height);
    const TRect r = Changed(slide, background);
    ASSERT_FALSE(r.IsEmpty());
    // In the lower right corner: at most the shadow's few pixels into the margin.
    EXPECT_GT(r.Left, width / 2);
    EXPECT_GT(r.Top, height - margin - 3 * CaptionEm(height));
    EXPECT_LE(r.Right, width - margin + 8);
    EXPECT_LE(r.Bottom, height - margin + 8);
    EXPECT_GE(r.Height(), CaptionEm(height) * 6 / 10);
    // Light text and a dark shadow, whatever lies behind.
    uint8_t lightest = 0, darkest = 255;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      for (int32_t x = r.Left; x < r.Right; ++x) {
        lightest = std::max(lightest, slide.Pixel(x, y).G);
        darkest = std::min(darkest, slide.Pixel(x, y).G);
      }
    }
    EXPECT_GE(lightest, 235) << int{background.G};
    EXPECT_LE(darkest, 90) << int{background.G};
    // The same text gives the same pixels.
    Bitmap again = Plain(width, height, background);
    DrawCaption(again, "14 July 2019", height);
    EXPECT_EQ(again, slide);
  }
  // Larger screens, larger text.
  Bitmap big = Plain(1280, 720, {128, 128, 128});
  DrawCaption(big, "14 July 2019", 720);
  Bitmap small = Plain(1280, 720, {128, 128, 128});
  DrawCaption(small, "14 July 2019", 360);
  EXPECT_GT(Changed(big, {128, 128, 128}).Width(), Changed(small, {128, 128, 128}).Width() * 17 / 10);
}

TEST(Caption, CutsTextTooLongForTheSlideAndDrawsNothingForNoText) {
  const Color grey{128, 128, 128};
  Bitmap slide = Plain(200, 200, grey);
  DrawCaption(slide, std::string(300, 'W') + " \xE6\xB5\xB7", 200);
  const TRect r = Changed(slide, grey);
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_GE(r.Left, CaptionMargin(200) - 6);
  // Far longer than any slide: cut as quickly.
  Bitmap wide = Plain(1920, 1080, grey);
  DrawCaption(wide, std::string(64 * 1024, 'a'), 1080);
  EXPECT_GE(Changed(wide, grey).Left, CaptionMargin(1080) - 8);
  EXPECT_LE(Changed(wide, grey).Left, CaptionMargin(1080) + CaptionEm(1080));
  for (const char* nothing : {"", "\xFF"}) {
    Bitmap untouched = Plain(200, 200, grey);
    DrawCaption(untouched, nothing, 200);
    EXPECT_TRUE(Changed(untouched, grey).IsEmpty());
  }
  // A slide too small for any text is left alone.
  Bitmap tiny = Plain(12, 12, grey);
  DrawCaption(tiny, "14 July 2019", 1080);
  EXPECT_TRUE(Changed(tiny, grey).IsEmpty());
}

}  // namespace
}  // namespace pavonix::pictures
