// Bringing a picture's colours into sRGB, the colour space screens and the
// slides are taken to be in, through Little CMS 2: perceptual rendering with
// black point compensation, so that wide-gamut colours (Display P3, Adobe RGB)
// are compressed into sRGB rather than clipped and shadows keep their detail.
//
// A picture without a profile, or whose profile is sRGB, is left alone.  A
// profile that cannot be used (broken, or for another kind of data) leaves the
// picture as it is, taken as sRGB, and says so.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/bitmap.h"
#include "pictures/picture_decoder.h"

namespace pavonix::pictures {

// The note a picture gets when its profile cannot be used.
inline constexpr const char* kUnusableProfileNote = "colour profile cannot be used: taken as sRGB";

class SrgbConversion {
 public:
  // Builds the conversion the tag asks for; cheap when there is nothing to do.
  explicit SrgbConversion(const ColourTag& tag);
  ~SrgbConversion();
  SrgbConversion(const SrgbConversion&) = delete;
  SrgbConversion& operator=(const SrgbConversion&) = delete;

  // True when the pixels change (a profile other than sRGB that can be used).
  bool Changes() const { return transform_ != nullptr || grey_ != nullptr; }
  // True when the picture had a profile that cannot be used.
  bool Unusable() const { return unusable_; }
  // Converts the pixels in place; does nothing unless Changes().
  void Apply(Bitmap& pixels) const;

 private:
  void* transform_ = nullptr;  // cmsHTRANSFORM, BGR 8-bit to BGR 8-bit
  std::unique_ptr<uint8_t[]> grey_;  // for grey profiles: 256 grey levels to B, G, R
  bool unusable_ = false;
};

}  // namespace pavonix::pictures
