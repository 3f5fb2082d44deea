#include "pictures/picture_orientation.h"

#include <cstddef>

namespace pavonix::pictures {

Bitmap Upright(const Bitmap& stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const int32_t w = stored.Width(), h = stored.Height();
  const bool swap = SwapsSides(orientation);
  Bitmap upright(swap ? h : w, swap ? w : h);
  // Upright pixel (x, y) comes from stored pixel (x0 + x * xx + y * yx,
  // y0 + x * xy + y * yy).
  int32_t x0 = 0, y0 = 0, xx = 0, xy = 0, yx = 0, yy = 0;
  switch (orientation) {
    case 2: x0 = w - 1; xx = -1; yy = 1; break;                 // mirrored left to right
    case 3: x0 = w - 1; y0 = h - 1; xx = -1; yy = -1; break;    // upside down
    case 4: y0 = h - 1; xx = 1; yy = -1; break;                 // mirrored top to bottom
    case 5: xy = 1; yx = 1; break;                              // transposed
    case 6: y0 = h - 1; xy = -1; yx = 1; break;                 // to be turned clockwise
    case 7: x0 = w - 1; y0 = h - 1; xy = -1; yx = -1; break;    // transverse
    case 8: x0 = w - 1; xy = 1; yx = -1; break;                 // to be turned anticlockwise
  }
  const auto stride = static_cast<ptrdiff_t>(stored.Stride());
  const ptrdiff_t stepX = 3 * xx + stride * xy;
  const ptrdiff_t stepY = 3 * yx + stride * yy;
  const uint8_t* origin = stored.Data() + 3 * static_cast<ptrdiff_t>(x0) + stride * y0;
  for (int32_t y = 0; y < upright.Height(); ++y) {
    const uint8_t* from = origin + stepY * y;
    uint8_t* to = upright.Row(y);
    for (int32_t x = 0; x < upright.Width(); ++x, from += stepX, to += 3) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  return upright;
}

}  // namespace pavonix::pictures
