// A picture from a file, in any format the pictures' decoder reads (told by its
// first bytes rather than by the file name), its colours in sRGB, as stored
// (not turned upright), as the show takes a slide.
#pragma once

#include <string>

#include "engine/graphics/bitmap.h"
#include "pictures/picture_error.h"

namespace pavonix::pictures {

// Raises PictureError naming the file when it cannot be read or decoded.
Bitmap LoadPicture(const std::string& path);

}  // namespace pavonix::pictures
