/*
 * Reads the whole file into memory and passes it to ReadPicture with turning off, so the bitmap
 * comes out in sRGB but as stored.
 */
#include "pictures/picture_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/package/errors.h"
#include "paths/utf8_names.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_error.h"

namespace pavonix::pictures {

Bitmap LoadPicture(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) throw PictureError(path, "cannot open the file");
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PictureError(path, "cannot read the file");
  try {
    ReadOptions options;
    options.upright = false;  // as the show takes a slide
    return ReadPicture(data, path, options).pixels;
  } catch (const EPavonixError& e) {
    // An EPavonixError from decoding keeps its text but is raised again as a PictureError naming
    // the path, so callers catch one kind.
    throw PictureError(path, e.what());
  }
}

}  // namespace pavonix::pictures
