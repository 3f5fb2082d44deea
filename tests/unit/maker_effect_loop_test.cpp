// The preview pane's effect loop: the first slide, the 21 frames exactly as
// the renderer draws them over slides fitted to the pane, the second slide,
// and the same round again.
#include <gtest/gtest.h>

#include "engine/graphics/canvas.h"
#include "engine/transitions/compose.h"
#include "engine/transitions/random.h"
#include "engine/transitions/transition_pass.h"
#include "maker/effect_loop.h"
#include "tests/unit/test_support.h"

namespace pavonix::maker {
namespace {

// Every pixel of the bitmap gets the one colour, so any pixel of a drawn slide tells which picture
// is showing.
Bitmap Picture(int32_t w, int32_t h, Color c) {
  Bitmap b(w, h);
  b.Fill(c);
  return b;
}

// The picture is placed over the whole w by h rectangle and drawn with ComposeSlide, the same
// fitting the loop applies, so the result is what the pane should show for that slide.
Bitmap Composed(const Bitmap& picture, int32_t w, int32_t h) {
  Bitmap out;
  ComposeSlide(out, w, h, picture, PlacePicture({0, 0, w, h}, picture.Width(), picture.Height(), true));
  return out;
}

TEST(EffectLoop, PlaysTheRenderersFramesRoundAfterRound) {
  constexpr int32_t kW = 160, kH = 120;
  // Larger than the pane and of other proportions: fitting shows.
  const Bitmap from = Picture(400, 200, {0, 0, 255}), to = Picture(100, 300, {255, 0, 0});
  for (const int32_t effect : {5, 58, 84, 110, 118, 120}) {
    EffectLoop loop(effect, from, to, kW, kH);
    Canvas canvas(kW, kH);
    Canvas reference(kW, kH);
    const Bitmap composedTo = Composed(to, kW, kH);
    // The second round checks that after frame 21 the loop starts again from the first slide and
    // replays the same frames.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(loop.Step(canvas), EffectLoop::kFirstSlideMs) << effect;
      EXPECT_EQ(loop.Frame(), -1);
      reference.Pixels().Assign(Composed(from, kW, kH));
      EXPECT_EQ(test::DescribeDifference(reference.Pixels(), canvas.Pixels()), "") << effect << " first slide";
      Bitmap previous = reference.Pixels();
      // The reference pass is seeded with the effect number, so the loop's frames can only match
      // pixel for pixel if it draws the same random sequence.
      Xoshiro256 random(static_cast<uint64_t>(effect));
      TransitionPass pass(effect, composedTo, previous, random);
      for (int32_t frame = 0; frame <= 20; ++frame) {
        const int32_t wait = loop.Step(canvas);
        // Progress 5 * frame runs 0, 5, ..., 100 over the 21 frames.
        pass.DrawFrame(reference, 5 * frame);
        EXPECT_EQ(test::DescribeDifference(reference.Pixels(), canvas.Pixels()), "")
            << effect << " frame " << frame << " round " << round;
        // After the last frame the wait is the second slide's hold; before it, the pass's own
        // pause, raised to at least kLeastFrameMs.
        const int32_t expected = frame == 20 ? EffectLoop::kSecondSlideMs
                                             : std::max(pass.PauseMs(), EffectLoop::kLeastFrameMs);
        EXPECT_EQ(wait, expected) << effect << " frame " << frame;
      }
      EXPECT_EQ(loop.Frame(), 21);
    }
  }
}

TEST(EffectLoop, WithoutPicturesTheSlidesAreBlack) {
  // An empty Bitmap stands for a missing first picture.
  EffectLoop loop(5, Bitmap(), Picture(10, 10, {0, 255, 0}), 40, 30);
  Canvas canvas(40, 30);
  // The canvas starts grey so that black at the centre proves the loop painted it.
  canvas.Pixels().Fill({9, 9, 9});
  loop.Step(canvas);
  EXPECT_EQ(canvas.Pixels().Pixel(20, 15), (Color{0, 0, 0}));
  // The 21 frames finish on the green second slide, fitted so that it covers the centre pixel.
  for (int i = 0; i < 21; ++i) loop.Step(canvas);
  EXPECT_EQ(canvas.Pixels().Pixel(20, 15), (Color{0, 255, 0}));
}

}  // namespace
}  // namespace pavonix::maker
