// Every picture format behind one decoder: the format is told by the file's
// first bytes, never by its name; the header is read first (size, orientation,
// Exif data, colour profile), and the size is checked against the pixel budget
// there, in one place for every format, before any pixel memory is taken; only
// then are the pixels decoded, into a bitmap the caller owns.
//
// Decoders give the pixels as stored: not turned, colours as the file holds
// them.  Turning upright (picture_orientation.h) and bringing the colours into
// sRGB (colour_profile.h) are steps after decoding, shared by every format;
// ReadPicture below runs all three.
//
// JPEG, PNG, HEIF (HEIC), AVIF and WebP are read.  HEIF and AVIF pictures come
// out upright already: libheif applies their rotation and mirroring properties
// (irot, imir) together with the crop (clap) that belongs to the same image, so
// their orientation reads 1, and the orientation tag of their Exif data, which
// those properties override, is not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "pictures/area_scaler.h"
#include "pictures/picture_error.h"

namespace pavonix::pictures {

enum class PictureFormat { Unknown, Jpeg, Png, Heif, Avif, Webp };

// "JPEG", "PNG", "HEIF", "AVIF", "WebP"; "unknown".
const char* FormatName(PictureFormat format);

// The format by the first bytes of the file (a few dozen are enough).
PictureFormat SniffPicture(const uint8_t* data, size_t size);

// How a picture describes its colours, when it does.
struct ColourTag {
  // An ICC profile (JPEG APP2, PNG iCCP, HEIF/AVIF colr, WebP ICCP).
  std::vector<uint8_t> icc;
  // HEIF/AVIF colr of type nclx: the primaries' and white point's
  // chromaticities and the transfer characteristics (ITU-T H.273 numbers).
  struct Primaries {
    float redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
    int primaries;  // H.273 colour primaries code
    int transfer;   // H.273 transfer characteristics code
  };
  std::optional<Primaries> nclx;
};

struct PictureInfo {
  PictureSize size;     // as stored (for HEIF and AVIF: as shown, see above)
  int orientation = 1;  // the Exif orientation, 1 to 8; 1 as stored
  PictureFormat format = PictureFormat::Unknown;
  // The raw TIFF block of the Exif data ("II*\0" or "MM\0*" onwards), from
  // whichever container the format keeps it in; empty when there is none.
  std::vector<uint8_t> exif;
  ColourTag colour;
  // What the user should know about how the picture was taken in
  // ("animated WebP: the first frame is used").
  std::vector<std::string> notes;
  // Set by Decode: the data ended before the picture did, and the decoder
  // filled the rest (a JPEG cut short shows grey where its data lacks).
  bool cutShort = false;
};

struct PictureLimits {
  // Largest picture, in pixels: the slide decoder's own budget, 2^28 (768 MiB
  // as a bitmap), which stops a few header bytes from asking for gigabytes.
  uint64_t maxPixels = uint64_t{1} << 28;
};

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  const PictureInfo& Info() const { return info_; }
  // Decodes the pixels as stored.  An empty bitmap is decoded into directly,
  // reusing its memory.  Raises PictureError; the JPEG decoder raises the slide
  // decoder's own errors (EJPEG, and EAbort under a JpegCancelScope) instead,
  // so that a JPEG is refused with the same words as the show would use.
  virtual void Decode(Bitmap& bitmap) = 0;

 protected:
  PictureInfo info_;
};

// Reads the header of the picture in data (which must outlive the decoder) and
// refuses, with PictureError naming name, what is not a picture of a known
// format, cannot be read, or is larger than the limits allow.
std::unique_ptr<PictureDecoder> OpenPicture(const uint8_t* data, size_t size, const std::string& name,
                                            const PictureLimits& limits = {});

struct ReadOptions {
  bool upright = true;  // turn by the orientation
  bool toSrgb = true;   // convert colours described by a profile into sRGB
};

struct Picture {
  Bitmap pixels;
  PictureInfo info;  // notes include what the colour step had to say
  bool recoloured = false;
};

// Opens, decodes, converts colours and turns upright, as options ask.
Picture ReadPicture(const std::vector<uint8_t>& data, const std::string& name, const ReadOptions& options = {},
                    const PictureLimits& limits = {});

}  // namespace pavonix::pictures
