// Drawing one frame of a slide's motion: a view of a source picture (a
// rectangle with fractions, motion_path.h) resampled onto a rectangle of the
// canvas with bilinear filtering.
//
// The arithmetic is fixed point, in two passes per output row: the two source
// rows around the row's centre are blended into a row of 16-bit values with 7
// fractional bits (16-bit weights), then each output pixel blends the two
// values around its centre with 12-bit weights and rounds to a byte.  With
// SSE2, where the processor has it, the row pass runs 16 bytes at a time and
// the column pass 8 channels at a time; the portable path computes the same
// integers, so both draw the same pixels.
// Positions are exact to 1/65536 of a row and 1/4096 of a column: small steps
// from frame to frame move the picture by fractions of a pixel, never in
// whole-pixel jumps.
//
// A view whose scale is 1 and whose corner lies on whole pixels is a plain copy
// (the first frame of a pause then equals the slide at rest exactly).  Samples
// beyond the source's last row or column take the edge pixel, so nothing
// outside the picture is ever read or shown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/geometry.h"
#include "engine/transitions/motion_path.h"

namespace pavonix {

// Scratch rows kept from frame to frame, so that drawing allocates nothing
// once the first frame has run.
struct MotionScratch {
  std::vector<uint16_t> row;
  std::vector<uint32_t> columns;  // per output pixel: source column (x 3) and weight
  std::vector<uint32_t> pairs;    // per output channel: the weights
  std::vector<int32_t> runEnds;   // where each run of consecutive source columns ends
};

// Draws view onto dest of canvas (dest is cut to the canvas).  The view is
// given in the coordinates of area, the part of source the picture fills (the
// slide at rest inside its black bars, or a whole strip): it should lie inside
// area, and no sample reaches outside it.  Returns the part of the canvas drawn.
TRect DrawMotionFrame(Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                      const MotionRect& view, MotionScratch& scratch);
inline TRect DrawMotionFrame(Bitmap& canvas, const TRect& dest, const Bitmap& source, const MotionRect& view,
                             MotionScratch& scratch) {
  return DrawMotionFrame(canvas, dest, source, source.Bounds(), view, scratch);
}

// The same without SIMD, for the tests and the processors without SSE2.
TRect DrawMotionFramePortable(Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                              const MotionRect& view, MotionScratch& scratch);

}  // namespace pavonix
