// Captions written on slides when the package is made: the date a photo was
// taken, its name, or a text of the user's, in DejaVu Sans (compiled in, see
// fonts/) through FreeType.  Light text over a soft dark shadow, so that it
// reads on any photo; its size in proportion to the screen, in the lower right
// corner inside a safe margin.
//
// Glyphs are drawn without hinting: FreeType's outline scaling and rasterizer
// are integer arithmetic, so the same text gives the same pixels on every
// platform and build, whatever hinting engine a FreeType was configured with.
// Text is drawn left to right, one glyph per character (no shaping).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/graphics/bitmap.h"

namespace pavonix::pictures {

// The text's size: the font's em is 3 % of the screen's height (at least 8
// pixels); the margin from the lower right corner is 4 % of it.
constexpr int32_t CaptionEm(int32_t screenHeight) { return screenHeight * 3 / 100 > 8 ? screenHeight * 3 / 100 : 8; }
constexpr int32_t CaptionMargin(int32_t screenHeight) { return screenHeight * 4 / 100; }

// "14 July 2019" from an Exif date ("2019:07:14 09:30:15"); empty when the
// date is not one.
std::string CaptionDate(std::string_view exifDate);

// True when the bytes are UTF-8: no stray or overlong sequences, no surrogates,
// nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

// The caption in a caption file: its first line, without a byte order mark or
// blanks around it.  None when the file's bytes are not UTF-8 text.
std::optional<std::string> CaptionFromFile(std::string_view bytes);

// Draws text (UTF-8; nothing when empty) in the lower right corner of slide,
// sized for a screen screenHeight pixels high.  Text wider than the area
// allows is cut short with an ellipsis.  Throws PictureError when FreeType
// cannot draw it, std::bad_alloc when memory runs out.
// In area (a part of slide; empty: the whole slide), at its lower right
// corner, or at its lower left for the left photo of a pair.
enum class CaptionCorner { LowerRight, LowerLeft };
void DrawCaption(Bitmap& slide, std::string_view text, int32_t screenHeight, TRect area = {},
                 CaptionCorner corner = CaptionCorner::LowerRight);

}  // namespace pavonix::pictures
