// Copying 24-bit pixels into a 32-bit buffer, as a window presenter needs.
//
// Windows converts 24-bit pixels for the display on every call, which costs four
// times as much as copying 32-bit ones (22-26 ms against 5.5 ms for a 4K frame
// under Wine here).  The presenter therefore keeps a 32-bit copy of the canvas
// and converts only the part each frame changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/geometry.h"

namespace pavonix {

// Copies the part of area that lies inside source into target, a top-down buffer
// of source's size with four bytes a pixel (blue, green, red, 0) and stride
// targetStride, at the same coordinates.  Returns the part copied.
TRect CopyToBgrx(const Bitmap& source, const TRect& area, uint8_t* target, size_t targetStride);

namespace pixel_convert_detail {
// count pixels of one row; the variants give identical bytes.
void RowScalar(const uint8_t* bgr, uint8_t* bgrx, size_t count);
void RowSsse3(const uint8_t* bgr, uint8_t* bgrx, size_t count);
bool HaveSsse3();
}  // namespace pixel_convert_detail

}  // namespace pavonix
