#include "authoring/slide_prep.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "authoring/authoring_error.h"
#include "authoring/file_work.h"
#include "engine/graphics/thread_scratch.h"
#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "pictures/exif_orientation.h"
#include "pictures/jpeg_encoder.h"
#include "pictures/jpeg_lossless.h"
#include "pictures/picture_orientation.h"
#include "pictures/png_io.h"

namespace pavonix::authoring {
namespace {

using pictures::PictureSize;

PictureSize Turned(PictureSize size, int orientation) {
  return pictures::SwapsSides(orientation) ? PictureSize{size.height, size.width} : size;
}

// Raised when libjpeg cannot encode a picture that decoded well.
class EncodeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<uint8_t> Encode(const Bitmap& picture, int quality, const std::vector<pictures::JpegMarker>& markers = {}) {
  try {
    return pictures::EncodeJpeg(picture, quality, markers);
  } catch (const EPavonixError& e) {
    throw EncodeFailure(e.what());
  }
}

bool Exceeds(PictureSize size, PictureSize box) { return size.width > box.width || size.height > box.height; }

// What a photo encoded anew keeps of the original's markers: its Exif data,
// marked upright since the pixels now are, and its colour profile.
std::vector<pictures::JpegMarker> KeptMarkers(const std::vector<uint8_t>& jpeg) {
  std::vector<pictures::JpegMarker> kept;
  bool exif = false;
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(jpeg.data(), jpeg.size())) {
    const uint8_t* payload = jpeg.data() + s.offset;
    if (s.marker == 0xE1 && !exif && pictures::IsExifPayload(payload, s.size)) {
      exif = true;
      pictures::JpegMarker m{s.marker, std::vector<uint8_t>(payload, payload + s.size)};
      pictures::MarkExifUpright(m.data.data(), m.data.size());
      kept.push_back(std::move(m));
    } else if (s.marker == 0xE2 && s.size >= 12 && std::memcmp(payload, "ICC_PROFILE\0", 12) == 0) {
      kept.push_back({s.marker, std::vector<uint8_t>(payload, payload + s.size)});
    }
  }
  return kept;
}

// Decodes as the screensaver decodes slides, into memory that each worker
// keeps: a photo of 24 megapixels takes 72 MB, and fresh pages cost more to
// touch than the copy.  Only the few pictures in work are ever held.
const Bitmap& Decode(const std::vector<uint8_t>& jpeg) {
  struct DecodedTag;
  Bitmap& decoded = ThreadScratch<Bitmap, DecodedTag>();
  decoded.SetSize(0, 0);  // decoded into directly, its memory reused
  DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
  return decoded;
}

PreparedSlide PrepareJpeg(const std::vector<uint8_t>& jpeg, const SlideOptions& options) {
  PreparedSlide slide;
  slide.orientation = pictures::JpegOrientation(jpeg.data(), jpeg.size());
  const Bitmap& stored = Decode(jpeg);
  slide.size = {stored.Width(), stored.Height()};
  const int turn = options.upright ? slide.orientation : 1;
  const PictureSize seen = Turned(slide.size, turn);

  if (options.fit && Exceeds(seen, *options.fit)) {
    // Scaling commutes with turning, so the photo is scaled as stored and only
    // the small result is turned.
    const Bitmap small = pictures::ScaleDown(stored, Turned(pictures::FitWithin(seen, *options.fit), turn));
    slide.bytes = Encode(pictures::Upright(small, turn), options.quality, KeptMarkers(jpeg));
    slide.change = PreparedSlide::Change::Scaled;
  } else if (turn == 1) {
    // Goes in as it is.
  } else if (auto turned = pictures::TurnUprightLosslessly(jpeg.data(), jpeg.size(), turn)) {
    // What goes into the package is the turned file, so that is what must decode.
    Decode(*turned);
    slide.bytes = std::move(*turned);
    slide.change = PreparedSlide::Change::Turned;
  } else {
    slide.bytes = Encode(pictures::Upright(stored, turn), options.quality, KeptMarkers(jpeg));
    slide.change = PreparedSlide::Change::Reencoded;
  }
  return slide;
}

Bitmap ReadPngPicture(const std::vector<uint8_t>& data, const std::string& path) {
  try {
    return pictures::ReadPng(data, path);
  } catch (const pictures::PictureError& e) {
    throw AuthoringError(path, e.Reason());
  }
}

PreparedSlide PreparePng(const std::vector<uint8_t>& data, const std::string& path, const SlideOptions& options) {
  PreparedSlide slide;
  Bitmap picture = ReadPngPicture(data, path);
  slide.size = {picture.Width(), picture.Height()};
  if (options.fit && Exceeds(slide.size, *options.fit)) {
    picture = pictures::ScaleDown(picture, pictures::FitWithin(slide.size, *options.fit));
  }
  slide.bytes = Encode(picture, options.quality);
  slide.change = PreparedSlide::Change::FromPng;
  return slide;
}

}  // namespace

PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, bool png, const SlideOptions& options) {
  const std::vector<uint8_t> data = ReadWholeFile(files, path);
  try {
    return png ? PreparePng(data, path, options) : PrepareJpeg(data, options);
  } catch (const EncodeFailure& e) {
    throw AuthoringError(path, std::string("cannot encode the picture: ") + e.what());
  } catch (const EAbort&) {
    throw AuthoringCancelled();
  } catch (const EPavonixError& e) {
    throw AuthoringError(path, std::string("not a picture the engine can show: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw AuthoringError(path, "not enough memory for the picture");
  }
}

}  // namespace pavonix::authoring
