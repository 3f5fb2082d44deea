/*
 * Compose lays the picture out into layout_ and composes the slide at rest; a panorama is first
 * scaled into strip_, and its rest view is copied from it onto black. DrawFrame, which needs that
 * layout, then draws the view at time t under the canvas lock from strip_ or from composed.
 */
#include "engine/transitions/slide_motion.h"

#include <mutex>

#include "engine/transitions/compose.h"
#include "engine/transitions/stretch_blt.h"

namespace pavonix {

void SlideMotion::Compose(Bitmap& composed, int32_t width, int32_t height, const TRect& target, const Bitmap& picture,
                          bool fit, MotionDirection direction) {
  layout_ = LayOutMotion(target, picture.Width(), picture.Height(), fit, direction);
  if (layout_.kind != MotionKind::Panorama) {
    // Only a panorama draws from the strip, so any other kind gives its memory back.
    strip_.Release();
    ComposeSlide(composed, width, height, picture, layout_.place);
    return;
  }
  ComposeSlide(strip_, layout_.sourceWidth, layout_.sourceHeight, picture,
               TRect{0, 0, layout_.sourceWidth, layout_.sourceHeight});
  composed.SetSize(width, height);
  composed.Fill(Color{});
  BitBlt(composed, layout_.dest.Left, layout_.dest.Top, layout_.dest.Width(), layout_.dest.Height(), strip_,
         layout_.restLeft, layout_.restTop);
}

TRect SlideMotion::DrawFrame(Canvas& canvas, const Bitmap& composed, double t) {
  // No picture area means nothing to draw, and the canvas lock is not taken.
  if (layout_.dest.IsEmpty()) return {};
  const MotionRect view = MotionViewAt(layout_, t);
  std::lock_guard<std::mutex> hold(canvas.Lock());
  if (layout_.kind == MotionKind::Panorama) {
    return DrawMotionFrame(canvas.Pixels(), layout_.dest, strip_, strip_.Bounds(), view, scratch_);
  }
  return DrawMotionFrame(canvas.Pixels(), layout_.dest, composed, layout_.dest, view, scratch_);
}

}  // namespace pavonix
