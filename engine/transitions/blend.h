// Moving one 24-bit bitmap toward another by a percentage: the cross-fade.
//
// Every byte becomes ((100 - a) * t) div 100 + (a * u) div 100, each product divided
// on its own and truncated, so 255 and 255 at a = 50 give 127 + 127 = 254, and
// a = 100 gives an exact copy of u.  The divisions are done as a multiplication
// and a shift that gives the same result for every byte value and weight, so the
// vector paths (SSE2, sixteen bytes at a time, and AVX2, thirty-two) give the same
// bytes as the plain one.  The fastest path the processor runs is chosen once, at
// the first blend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/geometry.h"

namespace pavonix {

// T moves a percent (0 to 100; values outside are taken as the nearer end) toward
// U, over the part that both bitmaps cover.
void BlendBitmaps(Bitmap& T, const Bitmap& U, int32_t a);

// BlendBitmaps, and then T copied whole onto shown at (0, 0), clipped to shown, in
// one pass over the pixels.  Returns the part of shown that was written.
TRect BlendBitmapsAndShow(Bitmap& T, const Bitmap& U, int32_t a, Bitmap& shown);

namespace blend_detail {

// c * t div 100 for t in 0..255 is (t * BlendMultiplier(c)) >> 16, for c in 0..99.
uint32_t BlendMultiplier(int32_t c);

// n bytes of t blended toward u with the weight a (1 to 99); when out is given the
// result goes there too.  streamOut writes out past the caches (the shown frame is
// not read again by the blend, and a large frame would only push T and U out of
// them); paths without such stores ignore it.  Every path gives identical bytes.
using BlendRow = void (*)(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool streamOut);

struct BlendPath {
  const char* name;
  BlendRow blend;
};

// The paths of this build that this processor runs, the plain one first and the
// fastest last.
const std::vector<BlendPath>& UsableBlendPaths();

void BlendBytesScalar(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool streamOut);

}  // namespace blend_detail
}  // namespace pavonix
