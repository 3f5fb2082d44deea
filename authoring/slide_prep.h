// One picture on its way into a package: read, checked as the screensaver would
// decode it, and, as the pack options ask, turned upright, scaled down to fit
// or encoded from PNG.  Pictures that need none of it go in byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/file_access.h"
#include "pictures/area_scaler.h"

namespace pavonix::authoring {

struct SlideOptions {
  std::optional<pictures::PictureSize> fit;  // scale larger pictures down to fit
  bool upright = false;                   // turn sideways photos upright
  int quality = 90;                       // for every picture encoded anew
};

struct PreparedSlide {
  enum class Change { None, Turned, Reencoded, Scaled, FromPng };
  pictures::PictureSize size;  // as stored in the input, before any change
  int orientation = 1;      // the input's EXIF orientation
  Change change = Change::None;
  std::vector<uint8_t> bytes;  // the new payload; empty when the input goes in as it is
};

// Raises AuthoringError naming the file when it cannot be read, is not a
// picture the engine can show, or cannot be encoded; AuthoringCancelled when a
// JpegCancelScope of the calling thread stops the decoding.
PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, bool png, const SlideOptions& options);

}  // namespace pavonix::authoring
