// Reading a picture for the Maker's list and preview, in two steps.
//
// A glance reads the start of the file only: the size, the orientation and the
// date taken, and the thumbnail that cameras store in the Exif data.  That is
// quick enough for hundreds of photos while the user watches.  The full read
// then decodes the whole picture, as the show would, at a reduced scale: it
// finds the pictures the show could not show, and gives a sharper thumbnail.
#pragma once

#include <string>

#include "engine/graphics/bitmap.h"
#include "authoring/slide_prep.h"
#include "engine/package/file_access.h"
#include "maker/maker_document.h"

namespace pavonix::maker {

struct PictureReading {
  // Empty when the picture can be used; otherwise why not, for the user
  // ("the file is cut short: the end of the picture is missing").
  std::string problem;
  PictureFacts facts;
  // The picture as stored (not turned), fitted into the box; empty when the
  // glance found no thumbnail.
  Bitmap thumbnail;
};

// The glance.  The problem is set only when the file cannot be opened; a
// picture whose start cannot be made sense of is left to the full read.
PictureReading GlanceAtPicture(FileAccess& files, const std::string& path, PictureSize box);

// The full read.
PictureReading ReadPicture(FileAccess& files, const std::string& path, PictureSize box);

// The picture for the preview: decoded at the smallest scale at which it can
// still be fitted into box without growing, turned upright when upright is set.
// Raises the decoder's errors.
Bitmap PictureForPreview(FileAccess& files, const std::string& path, PictureSize box, bool upright);

// The slide for the preview as the build makes it: where the options compose
// slides (a layout around the photo, a caption), prepared by the build's own
// code (with partner, a path, as the pair's second photo) and fitted into box;
// otherwise PictureForPreview's picture.  Raises the build's errors.
Bitmap SlideForPreview(FileAccess& files, const std::string& path, const std::string& partner, PictureSize box,
                       const authoring::SlideOptions& slides);

// The scale denominator (1, 2, 4 or 8) at which a picture of size still
// covers box on both sides.
int ScaleCovering(PictureSize size, PictureSize box);

}  // namespace pavonix::maker
