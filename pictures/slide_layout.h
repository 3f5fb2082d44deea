// What goes around a photo whose shape differs from the screen's, composed when
// the package is made so that any engine shows it:
//   Black    the photo alone, fitted (the show centres it on black);
//   Blur     the whole photo fitted in the middle of a slide of the screen's
//            size, over a blurred and darkened copy of itself (blurred_backdrop.h);
//   Fill     the photo scaled to cover the screen and its middle kept, when at
//            most a given share of it is lost; past that share, Blur;
//   Pair     on a landscape screen, two portrait photos side by side, each
//            fitted to half the screen with a thin gap; other photos, Blur.
// Photos are never enlarged: one smaller than the screen sits at its own size
// on the backdrop, and Fill, which would have to enlarge it, gives Blur.
//
// Everything here works on decoded, upright pictures, in integer arithmetic:
// the same photos give the same bytes on every platform.
#pragma once

#include <cstdint>

#include "engine/graphics/bitmap.h"
#include "pictures/area_scaler.h"

namespace pavonix::pictures {

enum class Around { Black, Blur, Fill, Pair };
// Fill's default: at most 12 % of the photo may be cut off.
constexpr int32_t kDefaultFillLoss = 12;

// What one slide became.
enum class Arrangement {
  Fitted,   // the photo alone, scaled down where larger than the screen
  Blurred,  // on its blurred copy, at the screen's size
  Filled,   // cropped to cover the screen
  Paired,   // beside another portrait photo, at the screen's size
};

constexpr bool IsPortrait(PictureSize s) { return s.height > s.width; }
// Pairs are made on landscape screens only.
constexpr bool PairsFit(PictureSize screen) { return screen.width > screen.height; }

// True when covering the screen with the photo needs no enlargement and cuts
// off at most lossPercent of the photo's area.
bool FillKeepsEnough(PictureSize photo, PictureSize screen, int32_t lossPercent);

// The arrangement of a photo on its own: Fitted for Black, Filled or Blurred
// for Fill, Blurred for Blur and Pair (pairs are the caller's to form).
Arrangement ArrangementFor(PictureSize photo, PictureSize screen, Around around, int32_t fillLoss);

// The size (as seen) that an arrangement first scales the photo to: fitted to
// the screen, or, for Filled, just covering it.  A caller that has the photo
// sideways or larger can scale it down to this before turning it, which costs
// less, and compose the same slide from the result.
PictureSize WorkingSize(PictureSize photo, PictureSize screen, Arrangement arrangement);

// The slide of a photo on its own, as arranged: Fitted gives the photo scaled
// down to fit (or a copy, when it fits), the others a slide of the screen's
// size.  Throws std::bad_alloc.
Bitmap ComposeAlone(const Bitmap& photo, PictureSize screen, Arrangement arrangement);

// The gap between the two photos of a pair: thin, and in proportion to the screen.
constexpr int32_t PairGap(PictureSize screen) { return screen.width / 160 > 2 ? screen.width / 160 : 2; }

// Two photos side by side on a slide of the screen's size, each fitted to half
// of it less the gap and the two moved together to the middle; each half's
// backdrop is its photo's blurred copy.  Throws std::bad_alloc.
Bitmap ComposePair(const Bitmap& left, const Bitmap& right, PictureSize screen);

}  // namespace pavonix::pictures
