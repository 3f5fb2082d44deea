/*
 * Works out where a slide lies on the canvas during its pause and which part of its source each
 * frame shows. LayOutMotion picks the kind: a picture whose strip at the target's height is more
 * than kPanoramaWidth times the target's width pans between its two ends, and any other picture
 * keeps its place at rest (a portrait pinned to the target's top) while its view shrinks by
 * kMotionZoom towards a direction. MotionViewAt turns the layout's from and to views into the view
 * at a time or frame. Steps turns a direction into unit steps for MovesEast and the drift's last
 * view.
 */
#include "engine/transitions/motion_path.h"

#include <algorithm>
#include <cmath>

#include "engine/transitions/compose.h"

namespace pavonix {
namespace {

// The direction's steps along x and y: -1, 0 or 1 (y grows downwards).
void Steps(MotionDirection direction, int32_t& dx, int32_t& dy) {
  // Both tables follow the enum's clockwise order from East, so the enum value indexes them
  // directly.
  static constexpr int32_t kX[kMotionDirections] = {1, 1, 0, -1, -1, -1, 0, 1};
  static constexpr int32_t kY[kMotionDirections] = {0, 1, 1, 1, 0, -1, -1, -1};
  const auto i = static_cast<size_t>(direction);
  dx = kX[i];
  dy = kY[i];
}

// The floor of 1 keeps a tiny picture from getting a strip of zero width or height.
int32_t RoundPositive(double v) { return std::max(1, static_cast<int32_t>(std::lround(v))); }

}  // namespace

bool MovesEast(MotionDirection direction) {
  int32_t dx = 0, dy = 0;
  Steps(direction, dx, dy);
  return dx > 0 || (dx == 0 && dy > 0);
}

MotionDirection NextMotionDirection(MotionDirection previous, uint32_t draw) {
  // The step lies in 1..7, so the result never equals previous; for example previous West (4) with
  // draw 10 gives step 4 and East (0).
  const uint32_t step = 1 + draw % (kMotionDirections - 1);
  return static_cast<MotionDirection>((static_cast<uint32_t>(previous) + step) % kMotionDirections);
}

MotionLayout LayOutMotion(const TRect& target, int32_t pictureWidth, int32_t pictureHeight, bool fit,
                          MotionDirection wanted) {
  MotionLayout layout;
  layout.direction = wanted;
  const int32_t W = target.Width();
  const int32_t H = target.Height();
  if (pictureWidth <= 0 || pictureHeight <= 0 || W <= 0 || H <= 0) return layout;

  // A panorama at the target's height, or at its own where it is lower.
  const double stripScale = std::min(1.0, static_cast<double>(H) / pictureHeight);
  const int32_t stripWidth = RoundPositive(pictureWidth * stripScale);
  const int32_t stripHeight = std::min(H, RoundPositive(pictureHeight * stripScale));
  // For example a 3000 x 1000 picture on a 1000 x 600 target gets scale 0.6 and a strip 1800 wide,
  // more than 1500, so it pans; far is then 800.
  if (stripWidth > kPanoramaWidth * W) {
    const bool east = MovesEast(wanted);
    layout.kind = MotionKind::Panorama;
    layout.direction = east ? MotionDirection::East : MotionDirection::West;
    layout.sourceWidth = stripWidth;
    layout.sourceHeight = stripHeight;
    const double far = stripWidth - W;
    layout.from = {east ? 0.0 : far, 0, static_cast<double>(W), static_cast<double>(stripHeight)};
    layout.to = {east ? far : 0.0, 0, static_cast<double>(W), static_cast<double>(stripHeight)};
    // The cast truncates from.left, and place is shifted left by restLeft so that dest's left edge
    // lies restLeft pixels into the strip.
    layout.restLeft = static_cast<int32_t>(layout.from.left);
    layout.restTop = 0;
    const int32_t top = target.Top + half(H - stripHeight);
    layout.dest = {target.Left, top, target.Right, top + stripHeight};
    layout.place = {target.Left - layout.restLeft, top, target.Left - layout.restLeft + stripWidth, top + stripHeight};
    return layout;
  }

  TRect place = PlacePicture(target, pictureWidth, pictureHeight, fit);
  const bool portrait = pictureHeight > pictureWidth && W > H;
  if (portrait && place.Top < target.Top) {
    // Taller than the target: shown from its top row, where the faces are.
    const int32_t height = place.Height();
    place.Top = target.Top;
    place.Bottom = target.Top + height;
  }
  layout.kind = portrait ? MotionKind::Portrait : MotionKind::Drift;
  if (portrait) layout.direction = MotionDirection::South;
  layout.place = place;
  layout.dest = IntersectRect(place, target);
  const double w = layout.dest.Width();
  const double h = layout.dest.Height();
  layout.sourceWidth = layout.dest.Width();
  layout.sourceHeight = layout.dest.Height();
  layout.from = {0, 0, w, h};
  const double w1 = w / kMotionZoom;
  const double h1 = h / kMotionZoom;
  int32_t dx = 0, dy = 0;
  Steps(layout.direction, dx, dy);
  // dx or dy of -1 puts the last view at the near edge, 0 centres it, and 1 puts it at the far
  // edge; with w 1080 and w1 1000, dx 1 gives left 80.
  layout.to = {(w - w1) * (1 + dx) / 2, (h - h1) * (1 + dy) / 2, w1, h1};
  return layout;
}

MotionRect MotionViewAt(const MotionLayout& layout, double t) {
  const MotionRect& a = layout.from;
  const MotionRect& b = layout.to;
  // An empty layout has zero widths, and returning early avoids dividing by them.
  if (a.width <= 0 || b.width <= 0) return a;
  t = std::clamp(t, 0.0, 1.0);
  // The first view fills dest at scale 1 (dest has its size); the last at
  // scale a.width / b.width.  Screen x of source x is x * s - offset.
  const double s = 1 + (a.width / b.width - 1) * t;
  const double offsetX = a.left + (b.left * (a.width / b.width) - a.left) * t;
  const double offsetY = a.top + (b.top * (a.width / b.width) - a.top) * t;
  // At t 1, s is a.width / b.width and offsetX is b.left times it, so the result equals to
  // exactly.
  return {offsetX / s, offsetY / s, a.width / s, a.height / s};
}

MotionRect MotionViewAt(const MotionLayout& layout, int32_t frame, int32_t frames) {
  if (frames < 2) return layout.from;
  // Frame 2 of 5 gives t 0.5; frames outside the range are clamped to the first or last.
  return MotionViewAt(layout, static_cast<double>(std::clamp(frame, 0, frames - 1)) / (frames - 1));
}

}  // namespace pavonix
