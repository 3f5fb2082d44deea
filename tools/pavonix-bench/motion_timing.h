// Timing of the slides' motion in the pause: one frame resampled from the slide
// at rest, against the full-frame copy.
#pragma once

#include <cstdint>

namespace pavonix::bench {

struct MotionTiming {
  double msPerFrame = 0;  // median over every frame of every repetition
  int32_t frames = 0;     // frames of the pause timed per repetition
  // The largest difference between two consecutive frames' steps of the
  // picture's corner on the screen, in pixels: how evenly it moves by the
  // view's geometry.
  double stepSpreadPx = 0;
  double stepPx = 0;  // the corner's step a frame
  // The motion as the pixels show it: a soft dot in the slide, found in every
  // frame of one pause by its centroid.  The largest step of the dot between
  // two frames, and the largest change of that step from one frame to the
  // next (whole-pixel positions make it jump by a pixel or more).
  double markerStepPx = 0;
  double markerJumpPx = 0;
};

// Draws the gentle motion of a slide of width x height over a pause of five
// seconds at 60 frames a second, repetitions times, and times each frame.
MotionTiming MeasureMotion(int32_t width, int32_t height, int repetitions);

}  // namespace pavonix::bench
