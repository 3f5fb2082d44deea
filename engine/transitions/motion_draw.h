// Drawing one frame of a slide's motion: a view of a source picture (a
// rectangle with fractions, motion_path.h) resampled onto a rectangle of the
// canvas with bilinear filtering.
//
// The arithmetic is fixed point with 16-bit weights, in two passes: each
// source row the frame needs is blended horizontally once into a row of
// 16-bit values (8 fractional bits), and each output row blends the two rows
// around its centre and rounds to bytes.  Both passes run 32 bytes at a time
// with AVX2 or 16 with SSE2, whichever the processor has; because the column
// positions are the same for every row, each block of output bytes is
// prepared once per frame as one or two stretches of consecutive source
// bytes.  The next source row is fetched into the cache while an output row
// is blended, and frames of 4 MB and more are written with streaming stores
// (such a frame would only push the source out of the cache).  The portable
// path computes the same integers, so every path draws the same pixels.  Positions are exact to 1/65536 of a pixel: small steps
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

// Where one block of output bytes takes its source bytes from (internal).
struct MotionBlock {
  int32_t offsetA;
  int32_t offsetB;
  int32_t split;
};

// Scratch rows kept from frame to frame, so that drawing allocates nothing
// once the first frame has run.
struct MotionScratch {
  std::vector<int32_t> columns;        // per output pixel: its left source column
  std::vector<uint16_t> pixelWeights;  // per output pixel: the right column's weight
  std::vector<uint16_t> weights;       // the same per channel, in the order of the blended rows
  std::vector<MotionBlock> blocks;
  std::vector<uint16_t> rows[2];  // two horizontally blended source rows
  int32_t rowOf[2] = {-1, -1};    // which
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

// The same with one instruction set, for the tests and the benchmark: false
// (and nothing drawn) where the processor or the build lacks it.
enum class MotionSimd { None, Sse2, Avx2 };
bool DrawMotionFrameWith(MotionSimd simd, Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                         const MotionRect& view, MotionScratch& scratch, TRect& drawn);

}  // namespace pavonix
