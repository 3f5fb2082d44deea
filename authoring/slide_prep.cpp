#include "authoring/slide_prep.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "authoring/authoring_error.h"
#include "authoring/file_work.h"
#include "engine/graphics/thread_scratch.h"
#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "pictures/colour_profile.h"
#include "pictures/exif_orientation.h"
#include "pictures/jpeg_encoder.h"
#include "pictures/jpeg_lossless.h"
#include "pictures/picture_error.h"
#include "pictures/picture_orientation.h"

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

bool IsIccPayload(const uint8_t* payload, size_t size) {
  return size >= 12 && std::memcmp(payload, "ICC_PROFILE\0", 12) == 0;
}

// What a photo encoded anew keeps of the original's markers: its Exif data,
// marked upright since the pixels now are, and its colour profile unless the
// colours were converted into sRGB.
std::vector<pictures::JpegMarker> KeptMarkers(const std::vector<uint8_t>& jpeg, bool keepProfile) {
  std::vector<pictures::JpegMarker> kept;
  bool exif = false;
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(jpeg.data(), jpeg.size())) {
    const uint8_t* payload = jpeg.data() + s.offset;
    if (s.marker == 0xE1 && !exif && pictures::IsExifPayload(payload, s.size)) {
      exif = true;
      pictures::JpegMarker m{s.marker, std::vector<uint8_t>(payload, payload + s.size)};
      pictures::MarkExifUpright(m.data.data(), m.data.size());
      kept.push_back(std::move(m));
    } else if (s.marker == 0xE2 && keepProfile && IsIccPayload(payload, s.size)) {
      kept.push_back({s.marker, std::vector<uint8_t>(payload, payload + s.size)});
    }
  }
  return kept;
}

// The Exif data of a picture of another format, as the APP1 segment of the
// JPEG made from it; marked upright when its pixels were turned.
std::vector<pictures::JpegMarker> ExifMarker(const pictures::PictureInfo& info, bool turned) {
  constexpr size_t kMostPayload = 65533;
  if (info.exif.empty() || info.exif.size() + 6 > kMostPayload) return {};
  pictures::JpegMarker m{0xE1, {'E', 'x', 'i', 'f', 0, 0}};
  m.data.insert(m.data.end(), info.exif.begin(), info.exif.end());
  if (turned) pictures::MarkExifUpright(m.data.data(), m.data.size());
  return {std::move(m)};
}

// Decodes into memory that each worker keeps: a photo of 24 megapixels takes
// 72 MB, and fresh pages cost more to touch than the copy.  Only the few
// pictures in work are ever held.  JPEG pictures decode as the screensaver
// decodes slides.
Bitmap& Decode(pictures::PictureDecoder& decoder) {
  struct DecodedTag;
  Bitmap& decoded = ThreadScratch<Bitmap, DecodedTag>();
  decoded.SetSize(0, 0);  // decoded into directly, its memory reused
  decoder.Decode(decoded);
  if (decoder.Info().cutShort) throw pictures::PictureError("", kCutShort);
  return decoded;
}

void TakeColourNotes(const pictures::SrgbConversion& colour, PreparedSlide& slide) {
  if (colour.Unusable()) slide.notes.push_back(pictures::kUnusableProfileNote);
  slide.recoloured = colour.Changes();
}

PreparedSlide PrepareJpeg(const std::vector<uint8_t>& jpeg, pictures::PictureDecoder& decoder,
                          const SlideOptions& options, PreparedSlide slide) {
  Bitmap& stored = Decode(decoder);
  slide.size = {stored.Width(), stored.Height()};
  const pictures::SrgbConversion colour(decoder.Info().colour);
  TakeColourNotes(colour, slide);
  colour.Apply(stored);
  const int turn = options.upright ? slide.orientation : 1;
  const PictureSize seen = Turned(slide.size, turn);

  if (options.fit && Exceeds(seen, *options.fit)) {
    // Scaling commutes with turning, so the photo is scaled as stored and only
    // the small result is turned.
    const Bitmap small = pictures::ScaleDown(stored, Turned(pictures::FitWithin(seen, *options.fit), turn));
    slide.bytes = Encode(pictures::Upright(small, turn), options.quality, KeptMarkers(jpeg, !slide.recoloured));
    slide.change = PreparedSlide::Change::Scaled;
  } else if (turn == 1 && !slide.recoloured) {
    // Goes in as it is.
  } else if (auto turned = slide.recoloured ? std::nullopt
                                            : pictures::TurnUprightLosslessly(jpeg.data(), jpeg.size(), turn)) {
    // What goes into the package is the turned file, so that is what must
    // decode; the stored picture is not needed any more.
    stored.SetSize(0, 0);
    DecodeJpeg(turned->data(), turned->size(), stored);
    slide.bytes = std::move(*turned);
    slide.change = PreparedSlide::Change::Turned;
  } else {
    slide.bytes = Encode(pictures::Upright(stored, turn), options.quality, KeptMarkers(jpeg, !slide.recoloured));
    slide.change = PreparedSlide::Change::Reencoded;
  }
  return slide;
}

// Every other format is encoded as JPEG.
PreparedSlide PrepareOther(pictures::PictureDecoder& decoder, const SlideOptions& options, PreparedSlide slide) {
  Bitmap& stored = Decode(decoder);
  slide.size = {stored.Width(), stored.Height()};
  const pictures::SrgbConversion colour(decoder.Info().colour);
  TakeColourNotes(colour, slide);
  colour.Apply(stored);
  const int turn = options.upright ? slide.orientation : 1;
  const PictureSize seen = Turned(slide.size, turn);
  const PictureSize target = options.fit && Exceeds(seen, *options.fit) ? pictures::FitWithin(seen, *options.fit) : seen;
  const bool heif = slide.format == pictures::PictureFormat::Heif || slide.format == pictures::PictureFormat::Avif;
  const std::vector<pictures::JpegMarker> markers = ExifMarker(decoder.Info(), turn != 1 || heif);
  if (target == seen && turn == 1) {
    slide.bytes = Encode(stored, options.quality, markers);
  } else {
    const Bitmap small = target == seen ? Bitmap() : pictures::ScaleDown(stored, Turned(target, turn));
    slide.bytes = Encode(pictures::Upright(target == seen ? stored : small, turn), options.quality, markers);
  }
  slide.change = slide.format == pictures::PictureFormat::Png ? PreparedSlide::Change::FromPng
                                                              : PreparedSlide::Change::Converted;
  return slide;
}

}  // namespace

PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, const SlideOptions& options) {
  const std::vector<uint8_t> data = ReadWholeFile(files, path);
  try {
    const std::unique_ptr<pictures::PictureDecoder> decoder = pictures::OpenPicture(data.data(), data.size(), path);
    PreparedSlide slide;
    slide.format = decoder->Info().format;
    slide.orientation = decoder->Info().orientation;
    slide.size = decoder->Info().size;
    slide.notes = decoder->Info().notes;
    return slide.format == pictures::PictureFormat::Jpeg ? PrepareJpeg(data, *decoder, options, std::move(slide))
                                                         : PrepareOther(*decoder, options, std::move(slide));
  } catch (const pictures::PictureError& e) {
    throw AuthoringError(path, e.Reason());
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
