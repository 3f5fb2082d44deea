// A picture from a file: a JPEG (decoded as the engine decodes slides) or a PNG,
// told apart by their first bytes rather than by the file name.
#pragma once

#include <string>

#include "engine/graphics/bitmap.h"
#include "pictures/picture_error.h"

namespace pavonix::pictures {

// Raises PictureError naming the file when it cannot be read or decoded.
Bitmap LoadPicture(const std::string& path);

}  // namespace pavonix::pictures
