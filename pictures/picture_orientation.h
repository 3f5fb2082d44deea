// Turning pictures upright by their EXIF orientation (1 to 8): the rotations
// and mirrorings that bring the stored pixels into the position the camera
// meant.
#pragma once

#include "engine/graphics/bitmap.h"

namespace pavonix::pictures {

// True for the orientations (5 to 8) whose upright picture has width and height
// swapped.
constexpr bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The picture as it should be seen.  Orientation 1 and undefined values give a
// copy of the stored picture.
Bitmap Upright(const Bitmap& stored, int orientation);

}  // namespace pavonix::pictures
