// What goes around a photo: the blurred backdrop, filling the screen within the
// share that may be lost, and two portraits side by side, on small pictures
// whose every pixel can be checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pictures/area_scaler.h"
#include "pictures/blurred_backdrop.h"
#include "pictures/slide_layout.h"
#include "tests/unit/picture_support.h"

namespace pavonix::pictures {
namespace {

Bitmap Plain(int32_t w, int32_t h, Color c) {
  Bitmap b(w, h);
  b.Fill(c);
  return b;
}

// The part r of picture, copied.
Bitmap Part(const Bitmap& picture, const TRect& r) {
  Bitmap part(r.Width(), r.Height());
  for (int32_t y = 0; y < r.Height(); ++y) {
    for (int32_t x = 0; x < r.Width(); ++x) part.SetPixel(x, y, picture.Pixel(r.Left + x, r.Top + y));
  }
  return part;
}

uint8_t Darkened(uint8_t v) { return static_cast<uint8_t>((v * kBackdropBrightness + 128) >> 8); }
Color Darkened(Color c) { return {Darkened(c.B), Darkened(c.G), Darkened(c.R)}; }

// Where the first pixel of r differs from c, or empty.
std::string FirstOtherThan(const Bitmap& b, const TRect& r, Color c) {
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const Color p = b.Pixel(x, y);
      if (!(p == c)) {
        return "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(p.B) + "," +
               std::to_string(p.G) + "," + std::to_string(p.R);
      }
    }
  }
  return {};
}

TEST(SlideLayout, FillsOnlyWithinTheShareThatMayBeLostAndNeverEnlarges) {
  const PictureSize screen{1920, 1080};
  struct Case {
    const char* label;
    PictureSize photo;
    int32_t loss;
    bool fills;
  };
  const Case cases[] = {
      {"the screen's shape", {3840, 2160}, 0, true},
      {"a little wider: 6.25 % lost", {4000, 2100}, 12, true},
      {"a little taller: 6.25 % lost", {4000, 2400}, 12, true},
      {"4:3: 25 % lost", {4000, 3000}, 12, false},
      {"4:3 with 25 % allowed", {4000, 3000}, 25, true},
      {"a portrait photo", {3000, 4000}, 12, false},
      {"smaller than the screen", {1600, 900}, 100, false},
      {"as tall as the screen, wider", {2160, 1080}, 12, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillKeepsEnough(c.photo, screen, c.loss), c.fills) << c.label;
    EXPECT_EQ(ArrangementFor(c.photo, screen, Around::Fill, c.loss),
              c.fills ? Arrangement::Filled : Arrangement::Blurred)
        << c.label;
  }
  // Exactly 12 % is still within the share, a hair more is not.
  EXPECT_TRUE(FillKeepsEnough({1000, 880}, {100, 100}, 12));
  EXPECT_FALSE(FillKeepsEnough({1000, 879}, {100, 100}, 12));
  EXPECT_EQ(ArrangementFor({4000, 3000}, screen, Around::Black, 12), Arrangement::Fitted);
  EXPECT_EQ(ArrangementFor({3840, 2160}, screen, Around::Blur, 12), Arrangement::Blurred);
  EXPECT_EQ(ArrangementFor({3000, 4000}, screen, Around::Pair, 12), Arrangement::Blurred);
}

TEST(SlideLayout, FillKeepsTheMiddleOfThePhoto) {
  // A photo wider than the screen by 40 columns, every pixel telling where it
  // lies: the slide is its middle, 20 columns cut off each side.
  const Bitmap photo = test::Landmarks(200, 90);
  const Bitmap slide = ComposeAlone(photo, {160, 90}, Arrangement::Filled);
  EXPECT_EQ(slide, Part(photo, {20, 0, 180, 90}));
  // A taller one, twice the size: the middle rows, scaled down.
  const Bitmap tall = test::Landmarks(320, 200);
  EXPECT_EQ(ComposeAlone(tall, {160, 90}, Arrangement::Filled), ScaleDown(Part(tall, {0, 10, 320, 190}), {160, 90}));
}

TEST(SlideLayout, APhotoScaledToItsWorkingSizeFirstGivesTheSameSlide) {
  const PictureSize screen{160, 90};
  struct Case {
    const char* label;
    PictureSize photo;
    Arrangement arrangement;
    PictureSize working;
  };
  const Case cases[] = {
      {"blurred portrait", {300, 600}, Arrangement::Blurred, {45, 90}},
      {"blurred, smaller than the screen", {64, 30}, Arrangement::Blurred, {64, 30}},
      {"filled, wider", {400, 200}, Arrangement::Filled, {180, 90}},
      {"filled, taller", {320, 200}, Arrangement::Filled, {160, 100}},
      {"filled, a width that rounds up", {333, 167}, Arrangement::Filled, {180, 90}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkingSize(c.photo, screen, c.arrangement), c.working) << c.label;
    const Bitmap photo = test::Landmarks(c.photo.width, c.photo.height);
    const Bitmap working = c.working == c.photo ? photo : ScaleDown(photo, c.working);
    const Bitmap slide = ComposeAlone(working, screen, c.arrangement);
    EXPECT_EQ(slide.Width(), 160) << c.label;
    EXPECT_EQ(slide.Height(), 90) << c.label;
    if (c.arrangement == Arrangement::Blurred) {
      EXPECT_EQ(slide, ComposeAlone(photo, screen, c.arrangement)) << c.label;
    } else {
      EXPECT_EQ(test::DescribeLooseDifference(ComposeAlone(photo, screen, c.arrangement), slide, 3), "") << c.label;
    }
  }
}

TEST(SlideLayout, BlurredPutsTheWholePhotoOnItsDarkenedCopy) {
  // One colour: the backdrop is that colour darkened on every pixel, so a
  // pixel left out or smeared from outside the photo shows.
  const Color colour{40, 200, 120};
  const Bitmap portrait = Plain(300, 600, colour);
  const Bitmap slide = ComposeAlone(portrait, {160, 90}, Arrangement::Blurred);
  ASSERT_EQ(slide.Width(), 160);
  ASSERT_EQ(slide.Height(), 90);
  // Fitted: 45 x 90 in the middle.
  EXPECT_EQ(FirstOtherThan(slide, {57, 0, 102, 90}, colour), "");
  EXPECT_EQ(FirstOtherThan(slide, {0, 0, 57, 90}, Darkened(colour)), "");
  EXPECT_EQ(FirstOtherThan(slide, {102, 0, 160, 90}, Darkened(colour)), "");

  // A landscape photo smaller than the screen stays at its own size.
  const Bitmap small = test::Landmarks(64, 30);
  const Bitmap around = ComposeAlone(small, {160, 90}, Arrangement::Blurred);
  EXPECT_EQ(Part(around, {48, 30, 112, 60}), small);

  // A photo with the screen's shape covers the slide: it is the fitted photo.
  const Bitmap wide = test::Landmarks(320, 180);
  EXPECT_EQ(ComposeAlone(wide, {160, 90}, Arrangement::Blurred), ScaleDown(wide, {160, 90}));
}

TEST(SlideLayout, TheBackdropFollowsThePhotoBlurredAndDark) {
  // Left half black, right half white: the backdrop is dark on the left,
  // lighter on the right, rising steadily between, never brighter than the
  // white darkened.
  Bitmap photo = Plain(200, 100, {0, 0, 0});
  photo.FillRect({100, 0, 200, 100}, {255, 255, 255});
  Bitmap slide = Plain(320, 180, {0xCC, 0xCC, 0xCC});
  DrawBackdrop(slide, {0, 0, 320, 180}, photo);
  // The photo's middle with the slide's shape (178 x 100) is what is blurred.
  for (int32_t y : {0, 90, 179}) {
    EXPECT_LE(slide.Pixel(0, y).G, 2) << y;
    EXPECT_GE(slide.Pixel(319, y).G, Darkened(255) - 2) << y;
    for (int32_t x = 1; x < 320; ++x) {
      ASSERT_GE(slide.Pixel(x, y).G, slide.Pixel(x - 1, y).G) << x << "," << y;
      ASSERT_LE(slide.Pixel(x, y).G, Darkened(255)) << x << "," << y;
    }
    // Blurred: the step is spread over a good part of the slide.
    EXPECT_GT(slide.Pixel(145, y).G, 10) << y;
    EXPECT_LT(slide.Pixel(175, y).G, Darkened(255) - 10) << y;
  }
  // An area of the slide: the rest stays as it was.
  Bitmap part = Plain(320, 180, {0xCC, 0xCC, 0xCC});
  DrawBackdrop(part, {100, 20, 400, 60}, photo);
  EXPECT_EQ(FirstOtherThan(part, {0, 0, 100, 180}, {0xCC, 0xCC, 0xCC}), "");
  EXPECT_EQ(FirstOtherThan(part, {100, 60, 320, 180}, {0xCC, 0xCC, 0xCC}), "");
  EXPECT_EQ(FirstOtherThan(part, {100, 0, 320, 20}, {0xCC, 0xCC, 0xCC}), "");
}

TEST(SlideLayout, BoxBlurSpreadsEvenlyAndRepeatsTheEdges) {
  Bitmap dot = Plain(21, 21, {0, 0, 0});
  dot.SetPixel(10, 10, {255, 255, 255});
  Bitmap blurred = dot;
  BoxBlur3(blurred, 2);
  // Symmetric about the dot, spread over 3 * 2 pixels each way and no further.
  for (int32_t d = 0; d <= 10; ++d) {
    EXPECT_EQ(blurred.Pixel(10 - d, 10), blurred.Pixel(10 + d, 10)) << d;
    EXPECT_EQ(blurred.Pixel(10, 10 - d), blurred.Pixel(10, 10 + d)) << d;
  }
  EXPECT_GT(blurred.Pixel(10, 10).G, 0);
  EXPECT_EQ(blurred.Pixel(3, 10).G, 0);
  // One colour stays that colour up to the edges.
  Bitmap flat = Plain(7, 5, {9, 99, 199});
  BoxBlur3(flat, 3);
  EXPECT_EQ(FirstOtherThan(flat, flat.Bounds(), {9, 99, 199}), "");
}

TEST(SlideLayout, PairsTwoPortraitsSideBySideWithAThinGap) {
  const Color red{0, 0, 255}, blue{255, 0, 0};
  const PictureSize screen{160, 90};
  const int32_t gap = PairGap(screen);
  ASSERT_EQ(gap, 2);
  const Bitmap slide = ComposePair(Plain(300, 600, red), Plain(150, 300, blue), screen);
  ASSERT_EQ(slide.Width(), 160);
  ASSERT_EQ(slide.Height(), 90);
  // Each fitted to 79 x 90, 45 x 90; together 92 wide in the middle.
  EXPECT_EQ(FirstOtherThan(slide, {34, 0, 79, 90}, red), "");
  EXPECT_EQ(FirstOtherThan(slide, {81, 0, 126, 90}, blue), "");
  // Each side's backdrop is its own photo's, the gap between them included.
  EXPECT_EQ(FirstOtherThan(slide, {0, 0, 34, 90}, Darkened(red)), "");
  EXPECT_EQ(FirstOtherThan(slide, {79, 0, 80, 90}, Darkened(red)), "");
  EXPECT_EQ(FirstOtherThan(slide, {80, 0, 81, 90}, Darkened(blue)), "");
  EXPECT_EQ(FirstOtherThan(slide, {126, 0, 160, 90}, Darkened(blue)), "");
  EXPECT_TRUE(PairsFit(screen));
  EXPECT_FALSE(PairsFit({90, 160}));
  EXPECT_TRUE(IsPortrait({3, 4}));
  EXPECT_FALSE(IsPortrait({4, 4}));
}

}  // namespace
}  // namespace pavonix::pictures
