// One slide's motion on one monitor: where its picture is composed at rest, the
// source its frames are drawn from, and the drawing of the frame at a time of
// the pause (motion_path.h for the geometry, motion_draw.h for the filter).
//
// The first frame is the slide at rest, which the transition has just brought
// on: for a drift or a portrait the composed slide is itself the source (the
// picture's part of it), so that the hand-over shows no jump.  A panorama is
// scaled once to its strip at full height; its slide at rest is the strip's
// first view, copied from the strip so that the two agree to the pixel.
#pragma once

#include <cstdint>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/geometry.h"
#include "engine/transitions/motion_draw.h"
#include "engine/transitions/motion_path.h"

namespace pavonix {

class SlideMotion {
 public:
  // Lays the picture out on target and composes the slide at rest into
  // composed (width x height, black around the picture).
  void Compose(Bitmap& composed, int32_t width, int32_t height, const TRect& target, const Bitmap& picture, bool fit,
               MotionDirection direction);
  // Draws the frame at time t of the pause (0 to 1) onto the canvas, from the
  // composed slide at rest that Compose made.  Returns the part drawn (empty
  // for a slide without a picture).  Takes the canvas lock.
  TRect DrawFrame(Canvas& canvas, const Bitmap& composed, double t);
  const MotionLayout& Layout() const { return layout_; }
  // Gives the strip's memory back (between slides it is not needed).
  void Release() { strip_.Release(); }

 private:
  MotionLayout layout_;
  Bitmap strip_;
  MotionScratch scratch_;
};

}  // namespace pavonix
