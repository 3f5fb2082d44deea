// One picture on its way into a package: read, checked as the screensaver would
// decode it, and, as the pack options ask, turned upright, scaled down to fit,
// its colours brought into sRGB, or encoded as JPEG from another format.
// Pictures that need none of it go in byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/file_access.h"
#include "pictures/area_scaler.h"
#include "pictures/picture_decoder.h"

namespace pavonix::authoring {

// Why a picture whose data ends before the picture does is refused, by mpftool
// pack and the Maker alike.  The show would decode it and fill the missing rows
// with grey; the user is told instead, and the picture is left out.  A JPEG
// that lacks only its end marker has all its rows and is taken.
inline constexpr char kCutShort[] = "the file is cut short: the end of the picture is missing";

struct SlideOptions {
  std::optional<pictures::PictureSize> fit;  // scale larger pictures down to fit
  bool upright = false;                   // turn sideways photos upright
  int quality = 90;                       // for every picture encoded anew
};

struct PreparedSlide {
  // FromPng: a PNG encoded as JPEG; Converted: a HEIF, AVIF or WebP picture
  // encoded as JPEG.
  enum class Change { None, Turned, Reencoded, Scaled, FromPng, Converted };
  pictures::PictureSize size;  // as stored in the input, before any change
  int orientation = 1;      // the input's EXIF orientation
  pictures::PictureFormat format = pictures::PictureFormat::Unknown;
  Change change = Change::None;
  bool recoloured = false;  // its colour profile was converted into sRGB
  std::vector<std::string> notes;  // what the user should know (pictures::PictureInfo::notes)
  std::vector<uint8_t> bytes;  // the new payload; empty when the input goes in as it is
};

// The format is told by the file's content.  Raises AuthoringError naming the
// file when it cannot be read, is not a picture that can be shown, or cannot be
// encoded; AuthoringCancelled when a JpegCancelScope of the calling thread
// stops the decoding.
PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, const SlideOptions& options);

}  // namespace pavonix::authoring
