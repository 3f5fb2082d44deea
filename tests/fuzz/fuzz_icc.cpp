// The input is the colour description a picture carries: an ICC profile (from
// any container) or, when the first byte is odd, HEIF's nclx primaries taken
// from the bytes.  Whatever it holds, the conversion into sRGB is either
// usable, or nothing, or declared unusable (never two of these), and a
// conversion that changes nothing leaves every pixel as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pictures/colour_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  pictures::ColourTag tag;
  if (size > 0 && (data[0] & 1) && size >= 1 + 8 * sizeof(float) + 2) {
    float f[8];
    std::memcpy(f, data + 1, sizeof f);
    const uint8_t* codes = data + 1 + sizeof f;
    tag.nclx = pictures::ColourTag::Primaries{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], codes[0], codes[1]};
  } else {
    tag.icc.assign(data, data + size);
  }
  const pictures::SrgbConversion conversion(tag);
  if (conversion.Changes() && conversion.Unusable()) std::abort();
  Bitmap pixels(17, 5);
  for (int32_t y = 0; y < pixels.Height(); ++y) {
    for (int32_t x = 0; x < pixels.Width(); ++x) {
      pixels.SetPixel(x, y, Color{uint8_t(x * 15), uint8_t(y * 60), uint8_t(255 - x * 15)});
    }
  }
  const Bitmap before = pixels;
  conversion.Apply(pixels);
  if (!conversion.Changes() && !(pixels == before)) std::abort();
  return 0;
}
