#include "authoring/slide_prep.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "authoring/authoring_error.h"
#include "authoring/file_work.h"
#include "engine/graphics/thread_scratch.h"
#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "pictures/caption.h"
#include "pictures/colour_profile.h"
#include "pictures/exif_details.h"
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

// The caption a slide gets, and a note where the user should hear why not.
std::string CaptionOf(FileAccess& files, const std::string& path, const pictures::PictureInfo& info,
                      const SlideOptions& options, std::vector<std::string>& notes) {
  switch (options.caption) {
    case CaptionKind::None: return {};
    case CaptionKind::Date:
      return pictures::CaptionDate(pictures::DateTimeOriginal(info.exif.data(), info.exif.size()));
    case CaptionKind::Name: {
      std::string name = BaseName(path);
      const size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot > 0) name.resize(dot);
      // Names reach here in the system's encoding; only UTF-8 can be drawn.
      if (!pictures::IsUtf8(name)) {
        notes.push_back("the file name is not UTF-8 text: no caption");
        return {};
      }
      return name;
    }
    case CaptionKind::Text: break;
  }
  const auto typed = options.captions.find(path);
  if (typed != options.captions.end()) {
    const std::optional<std::string> caption = pictures::CaptionFromFile(typed->second);
    if (!caption) notes.push_back("the caption typed for it is not UTF-8 text: no caption");
    return caption.value_or(std::string());
  }
  return CaptionFromFiles(files, path, notes);
}

// A picture decoded, its colours in sRGB, scaled and turned as the slide needs it.
struct UprightPicture {
  std::vector<pictures::JpegMarker> markers;  // what the slide keeps of the file's
  std::unique_ptr<Bitmap> owned;              // when scaled or turned
  const Bitmap* picture = nullptr;            // the upright pixels
};

// working(seen) gives the size, as seen, that the slide needs of the picture
// (never larger).  Scaling comes before turning: the two commute, and the
// smaller picture is turned for less.  The picture may be the thread's
// decoding memory: it is valid until the next decode on this thread.  slide
// gets the colour step's notes.
template <typename WorkingSize>
UprightPicture DecodeUpright(const std::vector<uint8_t>& data, pictures::PictureDecoder& decoder,
                             const SlideOptions& options, PreparedSlide& slide, WorkingSize&& working) {
  UprightPicture p;
  Bitmap& stored = Decode(decoder);
  const pictures::SrgbConversion colour(decoder.Info().colour);
  TakeColourNotes(colour, slide);
  colour.Apply(stored);
  const int turn = options.upright ? slide.orientation : 1;
  if (slide.format == pictures::PictureFormat::Jpeg) {
    p.markers = KeptMarkers(data, !slide.recoloured);
  } else {
    const bool heif = slide.format == pictures::PictureFormat::Heif || slide.format == pictures::PictureFormat::Avif;
    p.markers = ExifMarker(decoder.Info(), turn != 1 || heif);
  }
  const PictureSize seen = Turned({stored.Width(), stored.Height()}, turn);
  const PictureSize target = working(seen);
  if (target == seen && turn == 1) {
    p.picture = &stored;
    return p;
  }
  Bitmap small = target == seen ? Bitmap() : pictures::ScaleDown(stored, Turned(target, turn));
  const Bitmap& source = target == seen ? stored : small;
  p.owned = std::make_unique<Bitmap>(turn == 1 ? std::move(small) : pictures::Upright(source, turn));
  p.picture = p.owned.get();
  return p;
}

// What the decoder's header says, in a slide's facts.
PreparedSlide FactsOf(const pictures::PictureDecoder& decoder) {
  PreparedSlide slide;
  slide.format = decoder.Info().format;
  slide.orientation = decoder.Info().orientation;
  slide.size = decoder.Info().size;
  slide.notes = decoder.Info().notes;
  return slide;
}

PreparedSlide PrepareUnlaid(const std::vector<uint8_t>& data, pictures::PictureDecoder& decoder,
                            const SlideOptions& options, PreparedSlide slide) {
  return slide.format == pictures::PictureFormat::Jpeg ? PrepareJpeg(data, decoder, options, std::move(slide))
                                                       : PrepareOther(decoder, options, std::move(slide));
}

PreparedSlide PrepareComposed(FileAccess& files, const std::string& path, const std::vector<uint8_t>& data,
                              pictures::PictureDecoder& decoder, const SlideOptions& options) {
  PreparedSlide slide = FactsOf(decoder);
  const std::string caption = CaptionOf(files, path, decoder.Info(), options, slide.notes);
  const bool layout = options.fit && options.around != pictures::Around::Black;
  // Nothing to compose: the slide is made as without these options.
  if (!layout && caption.empty()) return PrepareUnlaid(data, decoder, options, std::move(slide));

  PictureSize screen;
  const UprightPicture p = DecodeUpright(data, decoder, options, slide, [&](PictureSize seen) {
    screen = options.fit ? *options.fit : seen;
    slide.arrangement = layout ? pictures::ArrangementFor(seen, screen, options.around, options.fillLoss)
                               : pictures::Arrangement::Fitted;
    return pictures::WorkingSize(seen, screen, slide.arrangement);
  });
  slide.caption = caption;
  Bitmap composed = pictures::ComposeAlone(*p.picture, screen, slide.arrangement);
  pictures::DrawCaption(composed, caption, screen.height);
  slide.bytes = Encode(composed, options.quality, p.markers);
  slide.change = PreparedSlide::Change::Composed;
  return slide;
}

// Maps what can go wrong with one picture to the errors the pack expects.
template <typename Work>
auto Guarded(const std::string& path, Work&& work) {
  try {
    return work();
  } catch (const AuthoringError&) {
    throw;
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

// One photo of a pair: decoded, upright, fitted to its half of the screen.
struct PairHalf {
  PreparedSlide facts;
  Bitmap picture;
};

PairHalf ReadHalf(FileAccess& files, const std::string& path, const SlideOptions& options, PictureSize half) {
  const std::vector<uint8_t> data = ReadWholeFile(files, path);
  return Guarded(path, [&] {
    const std::unique_ptr<pictures::PictureDecoder> decoder = pictures::OpenPicture(data.data(), data.size(), path);
    PairHalf h;
    h.facts = FactsOf(*decoder);
    h.facts.caption = CaptionOf(files, path, decoder->Info(), options, h.facts.notes);
    const UprightPicture p = DecodeUpright(data, *decoder, options, h.facts,
                                           [&](PictureSize seen) { return pictures::FitWithin(seen, half); });
    h.facts.arrangement = pictures::Arrangement::Paired;
    h.facts.change = PreparedSlide::Change::Composed;
    h.picture = p.owned ? std::move(*p.owned) : *p.picture;
    return h;
  });
}

}  // namespace

bool Composes(const SlideOptions& options) {
  return options.caption != CaptionKind::None || (options.fit && options.around != pictures::Around::Black);
}

PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, const SlideOptions& options) {
  const std::vector<uint8_t> data = ReadWholeFile(files, path);
  return Guarded(path, [&] {
    const std::unique_ptr<pictures::PictureDecoder> decoder = pictures::OpenPicture(data.data(), data.size(), path);
    if (Composes(options)) return PrepareComposed(files, path, data, *decoder, options);
    return PrepareUnlaid(data, *decoder, options, FactsOf(*decoder));
  });
}

PreparedPair PreparePair(FileAccess& files, const std::string& first, const std::string& second,
                         const SlideOptions& options) {
  if (!options.fit) throw AuthoringError(first, "two pictures share a slide only on a screen of known size");
  const PictureSize screen = *options.fit;
  const PictureSize half{std::max(1, (screen.width - pictures::PairGap(screen)) / 2), screen.height};
  PairHalf a = ReadHalf(files, first, options, half);
  PairHalf b = ReadHalf(files, second, options, half);
  return Guarded(first, [&] {
    Bitmap slide = pictures::ComposePair(a.picture, b.picture, screen);
    const int32_t middle = screen.width / 2;
    pictures::DrawCaption(slide, a.facts.caption, screen.height, {0, 0, middle, screen.height},
                          pictures::CaptionCorner::LowerLeft);
    pictures::DrawCaption(slide, b.facts.caption, screen.height, {middle, 0, screen.width, screen.height});
    // Neither photo's Exif data or colour profile speaks for the pair (the
    // colours are in sRGB already).
    a.facts.bytes = Encode(slide, options.quality);
    return PreparedPair{std::move(a.facts), std::move(b.facts)};
  });
}

std::optional<PictureSize> SeenSize(FileAccess& files, const std::string& path, const SlideOptions& options) {
  // Only the header is read; but some formats keep it behind the pixels, so
  // the file is taken whole.
  std::vector<uint8_t> data;
  try {
    data = ReadWholeFile(files, path);
    const std::unique_ptr<pictures::PictureDecoder> decoder = pictures::OpenPicture(data.data(), data.size(), path);
    return Turned(decoder->Info().size, options.upright ? decoder->Info().orientation : 1);
  } catch (const pictures::PictureError&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::string CaptionFromFiles(FileAccess& files, const std::string& path, std::vector<std::string>& notes) {
  // A caption is one line: no more than the start of the file is needed.
  constexpr size_t kCaptionFileStart = 64 * 1024;
  for (const std::string& name : CaptionFileNames(path)) {
    const auto file = files.OpenRead(name, FileShare::Read);
    if (!file) continue;
    std::string bytes(kCaptionFileStart, '\0');
    bytes.resize(file->Read(bytes.data(), bytes.size()));
    // A line cut off by the size read ends where its last whole character does.
    if (bytes.size() == kCaptionFileStart && bytes.find_first_of("\r\n") == std::string::npos) {
      size_t end = bytes.size();
      while (end > 0 && (static_cast<uint8_t>(bytes[end - 1]) & 0xC0) == 0x80) --end;
      if (end > 0 && static_cast<uint8_t>(bytes[end - 1]) >= 0xC0) bytes.resize(end - 1);
    }
    const std::optional<std::string> caption = pictures::CaptionFromFile(bytes);
    if (!caption) {
      notes.push_back("the caption file " + BaseName(name) + " is not UTF-8 text: no caption");
      return {};
    }
    return *caption;
  }
  return {};
}

std::vector<std::string> CaptionFileNames(const std::string& path) {
  std::vector<std::string> names{path + ".txt"};
  const size_t name = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > (name == std::string::npos ? 0 : name + 1)) {
    names.push_back(path.substr(0, dot) + ".txt");
  }
  return names;
}

}  // namespace pavonix::authoring
