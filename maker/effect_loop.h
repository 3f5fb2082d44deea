// One transition effect played over and over, for the Maker's preview pane:
// the first slide, its 21 frames onto the second slide by the real renderer,
// a moment on the second slide, and again.
//
// The pictures are composed on black at the pane's size and fitted into it,
// as the show's preview composes slides.  Step draws the next frame on the
// canvas and says how long to wait before the next one.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/canvas.h"
#include "engine/transitions/random.h"
#include "engine/transitions/transition_pass.h"

namespace pavonix::maker {

class EffectLoop {
 public:
  // How long the first slide stands before the frames, and the second after them.
  static constexpr int32_t kFirstSlideMs = 600;
  static constexpr int32_t kSecondSlideMs = 900;
  // Frames without a pause of their own still stay this long, so that the
  // eye can follow them.
  static constexpr int32_t kLeastFrameMs = 30;

  // from and to: the pictures (either may be empty: black).  The canvas sets
  // the size.
  EffectLoop(int32_t effect, const Bitmap& from, const Bitmap& to, int32_t width, int32_t height);

  // Draws the next step on the canvas (under its lock); returns the wait in
  // milliseconds before the following step.
  int32_t Step(Canvas& canvas);

  int32_t Effect() const { return effect_; }
  // -1 while the first slide stands, 0 to 20 for the frames, 21 on the second slide.
  int32_t Frame() const { return frame_; }

 private:
  int32_t effect_;
  Bitmap from_;
  Bitmap to_;
  Bitmap previous_;
  Xoshiro256 random_;
  std::unique_ptr<TransitionPass> pass_;
  int32_t frame_ = 21;  // the first step starts a round
};

}  // namespace pavonix::maker
