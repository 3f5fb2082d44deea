// The backdrop behind a photo whose shape differs from the screen's: the same
// photo scaled to cover the area, strongly blurred and darkened, so that the
// photo itself, whole in the middle, seems to continue into the edges.
//
// Blurring a 4K area directly would cost more than decoding the photo, so the
// work is done on a copy reduced to an eighth of the area's size: the photo's
// middle with the area's shape is scaled down to it, blurred there by three
// box blurs in a row (close to a Gaussian), darkened, and only then enlarged
// bilinearly into the area; at that blur the enlargement leaves no trace.
// Every step is exact integer arithmetic, so every build gives the same bytes.
#pragma once

#include <cstdint>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/geometry.h"

namespace pavonix::pictures {

// The reduced copy is the area's size divided by this (each side rounded up).
constexpr int32_t kBackdropReduction = 8;
// The radius of each of the three box blurs on the reduced copy, as a share of
// its height: 1/20 of it, so about 1/2.6 of the area's height is smeared
// together (a standard deviation of about 5.5 % of the area's height).
constexpr int32_t kBackdropBlurShare = 20;
// The backdrop's brightness, in 256ths of the photo's: darkened to 45 %, so
// that the photo stands out in front and a light caption stays readable.
constexpr uint32_t kBackdropBrightness = 115;

// Fills area (its part inside slide) with the backdrop of photo.  photo may
// have any size (the photo already fitted to the screen is the cheapest): a
// reduced copy of it is all the backdrop needs.  Throws std::bad_alloc.
void DrawBackdrop(Bitmap& slide, const TRect& area, const Bitmap& photo);

// The three box blurs alone, in place, with the given radius (edges repeat the
// border pixels): exposed for the tests.
void BoxBlur3(Bitmap& picture, int32_t radius);

}  // namespace pavonix::pictures
