// The gentle motion of a slide in the pause after its transition: where the
// picture lies on the canvas, what part of it each frame shows, and how that
// part moves.
//
// A slide at rest is its picture composed on black, as every pass composes it:
// at its own size (centred, a larger one cut off at the edges) or, fitted,
// shrunk to fit the target.  The picture's part of the canvas (dest) keeps its
// place through the pause; only what it shows moves.  So black bars around a
// picture smaller than the screen stay where they are and never move or grow,
// and nothing outside the picture ever shows: every view lies inside the
// picture.
//
// The view is a rectangle of the source (the slide at rest, or for a panorama
// the whole strip of it at full height), given in the source's pixels.  It
// moves from its first to its last place at constant speed on the screen, one
// step a frame, so that it never turns back:
//
// - Drift: the view starts as the whole slide at rest and ends zoomed in by 8 %
//   (its sides shorter by that factor), pushed towards one of eight directions.
//   Consecutive slides take different directions (NextMotionDirection).
// - Portrait: a picture taller than wide on a wider-than-tall target moves
//   down from its upper part: at rest it lies from its top row (not centred,
//   where a tall one would lose its heads), and its view zooms in while it
//   drifts down within the zoom's room.  So no more than the top 8 % of the
//   picture's height leaves the view, and the rest of its top third, where
//   faces are, stays in view throughout.
// - Panorama: a picture that, at the target's height (or its own, when it is
//   lower), is wider than the target by more than half pans across its whole
//   width at that height, from one end to the other, without a zoom.
//
// The zoom is a change of the view's size by at most 8 % over the whole pause,
// whatever its length.
#pragma once

#include <cstdint>

#include "engine/graphics/geometry.h"

namespace pavonix {

// A rectangle in a source's pixel coordinates, with fractions.
struct MotionRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
  friend bool operator==(const MotionRect&, const MotionRect&) = default;
};

enum class MotionKind : uint8_t { Drift, Portrait, Panorama };

// The eight directions the view moves in, clockwise from east (the view moving
// right: the picture seems to slide left).
enum class MotionDirection : uint8_t { East, SouthEast, South, SouthWest, West, NorthWest, North, NorthEast };
constexpr int32_t kMotionDirections = 8;

// How the view's size changes over the pause: its sides shrink by this factor.
constexpr double kMotionZoom = 1.08;

// A panorama is wider than the target by more than this factor at full height.
constexpr double kPanoramaWidth = 1.5;

// Where a slide lies on the canvas at rest and how its view moves.
struct MotionLayout {
  MotionKind kind = MotionKind::Drift;
  // The direction the view moves in (a portrait moves South; a panorama East
  // or West).
  MotionDirection direction = MotionDirection::East;
  // The whole picture on the canvas at rest, at its scale (it may reach beyond
  // the target: a picture larger than the screen at its own size, a panorama).
  TRect place;
  // The part of the canvas the picture shows in: place cut to the target.  The
  // rest of the canvas stays black.
  TRect dest;
  // The source the frames are drawn from: a picture of sourceWidth x
  // sourceHeight.  For Drift and Portrait this is the slide at rest inside
  // dest (dest's size); for a panorama the whole picture at its scale.
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;
  // Where dest's top-left corner lies in the source at rest.
  int32_t restLeft = 0;
  int32_t restTop = 0;
  // The view at the first and the last frame, in source pixels; each has
  // dest's proportions.  The first is the slide at rest.
  MotionRect from;
  MotionRect to;
};

// The layout of a picture of pictureWidth x pictureHeight on target (the
// canvas's target rectangle), fitted (shrunk to fit, as the preview) or at its
// own size; wanted: the direction the view should take, where the kind lets
// it choose.  A picture or target without area gets an empty dest.
MotionLayout LayOutMotion(const TRect& target, int32_t pictureWidth, int32_t pictureHeight, bool fit,
                          MotionDirection wanted);

// The view at time t of the pause (0 its first frame, 1 its last).  The scale
// from source to screen and the picture's offset on the screen both change
// linearly with t, so that every pixel of the picture moves across the screen
// at one constant speed (interpolating the view's corners instead would make
// the zoom speed up towards the end).  Since the view's edges stay on the
// picture's side of a linear bound at both ends, they stay there in between.
MotionRect MotionViewAt(const MotionLayout& layout, double t);

// The view at frame i of frames (0 the first, frames - 1 the last).  With fewer
// than two frames, the view at rest.
MotionRect MotionViewAt(const MotionLayout& layout, int32_t frame, int32_t frames);

// The direction of the next slide: draw is any number (the show's random draw);
// the result never equals previous, so that consecutive slides move
// differently.
MotionDirection NextMotionDirection(MotionDirection previous, uint32_t draw);

// Whether a panorama given this direction pans East (the directions with an
// eastward part, and South) or West (the others).
bool MovesEast(MotionDirection direction);

}  // namespace pavonix
