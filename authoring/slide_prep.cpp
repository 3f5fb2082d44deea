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
#include "pictures/exif_details.h"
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

// The caption a slide gets, and a note where the user should hear why not.
std::string CaptionOf(FileAccess& files, const std::string& path, const std::vector<uint8_t>& data, bool png,
                      const SlideOptions& options, std::vector<std::string>& notes) {
  switch (options.caption) {
    case CaptionKind::None: return {};
    case CaptionKind::Date: {
      // PNG's eXIf is not read yet: such pictures get no date.
      if (png) return {};
      const std::vector<uint8_t> tiff = pictures::JpegExifTiff(data.data(), data.size());
      return pictures::CaptionDate(pictures::DateTimeOriginal(tiff.data(), tiff.size()));
    }
    case CaptionKind::Name: {
      const std::string name = BaseName(path);
      const size_t dot = name.rfind('.');
      return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    case CaptionKind::Text: break;
  }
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

// A picture decoded and turned as the slide will show it.
struct UprightPicture {
  PictureSize size;  // as stored
  int orientation = 1;
  std::vector<pictures::JpegMarker> markers;  // kept from a JPEG
  std::unique_ptr<Bitmap> owned;              // when turned or read from PNG
  const Bitmap* picture = nullptr;            // the upright pixels

  PictureSize Seen() const { return {picture->Width(), picture->Height()}; }
};

// The picture may be the thread's decoding memory: it is valid until the
// next decode on this thread.
UprightPicture DecodeUpright(const std::vector<uint8_t>& data, bool png, const std::string& path,
                             const SlideOptions& options) {
  UprightPicture p;
  if (png) {
    p.owned = std::make_unique<Bitmap>(ReadPngPicture(data, path));
    p.picture = p.owned.get();
    p.size = p.Seen();
    return p;
  }
  p.orientation = pictures::JpegOrientation(data.data(), data.size());
  const Bitmap& stored = Decode(data);
  p.size = {stored.Width(), stored.Height()};
  p.markers = KeptMarkers(data);
  const int turn = options.upright ? p.orientation : 1;
  if (turn == 1) {
    p.picture = &stored;
  } else {
    p.owned = std::make_unique<Bitmap>(pictures::Upright(stored, turn));
    p.picture = p.owned.get();
  }
  return p;
}

PreparedSlide Composed(FileAccess& files, const std::string& path, const std::vector<uint8_t>& data, bool png,
                       const SlideOptions& options) {
  std::vector<std::string> notes;
  const std::string caption = CaptionOf(files, path, data, png, options, notes);
  const bool layout = options.fit && options.around != pictures::Around::Black;
  if (!layout && caption.empty()) {
    // Nothing to compose: the slide is made as without these options.
    PreparedSlide plain = png ? PreparePng(data, path, options) : PrepareJpeg(data, options);
    plain.notes = std::move(notes);
    return plain;
  }
  const UprightPicture p = DecodeUpright(data, png, path, options);
  PreparedSlide slide;
  slide.size = p.size;
  slide.orientation = p.orientation;
  slide.notes = std::move(notes);
  slide.caption = caption;
  const PictureSize screen = options.fit ? *options.fit : p.Seen();
  slide.arrangement = layout ? pictures::ArrangementFor(p.Seen(), screen, options.around, options.fillLoss)
                             : pictures::Arrangement::Fitted;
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
  } catch (const EncodeFailure& e) {
    throw AuthoringError(path, std::string("cannot encode the picture: ") + e.what());
  } catch (const EAbort&) {
    throw AuthoringCancelled();
  } catch (const EPavonixError& e) {
    throw AuthoringError(path, std::string("not a picture the engine can show: ") + e.what());
  } catch (const pictures::PictureError& e) {
    if (dynamic_cast<const AuthoringError*>(&e)) throw;
    throw AuthoringError(path, e.Reason());
  } catch (const std::bad_alloc&) {
    throw AuthoringError(path, "not enough memory for the picture");
  }
}

// One photo of a pair: decoded, upright, fitted to its half of the screen.
struct PairHalf {
  PreparedSlide facts;
  Bitmap picture;
};

PairHalf ReadHalf(FileAccess& files, const std::string& path, bool png, const SlideOptions& options,
                  PictureSize half) {
  const std::vector<uint8_t> data = ReadWholeFile(files, path);
  return Guarded(path, [&] {
    PairHalf h;
    h.facts.caption = CaptionOf(files, path, data, png, options, h.facts.notes);
    const UprightPicture p = DecodeUpright(data, png, path, options);
    h.facts.size = p.size;
    h.facts.orientation = p.orientation;
    h.facts.arrangement = pictures::Arrangement::Paired;
    h.facts.change = PreparedSlide::Change::Composed;
    h.picture = pictures::ComposeAlone(*p.picture, half, pictures::Arrangement::Fitted);
    return h;
  });
}

}  // namespace

bool Composes(const SlideOptions& options) {
  return options.caption != CaptionKind::None || (options.fit && options.around != pictures::Around::Black);
}

PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, bool png, const SlideOptions& options) {
  const std::vector<uint8_t> data = ReadWholeFile(files, path);
  return Guarded(path, [&] {
    if (Composes(options)) return Composed(files, path, data, png, options);
    return png ? PreparePng(data, path, options) : PrepareJpeg(data, options);
  });
}

PreparedPair PreparePair(FileAccess& files, const std::string& first, bool firstPng, const std::string& second,
                         bool secondPng, const SlideOptions& options) {
  if (!options.fit) throw AuthoringError(first, "two pictures share a slide only on a screen of known size");
  const PictureSize screen = *options.fit;
  const PictureSize half{std::max(1, (screen.width - pictures::PairGap(screen)) / 2), screen.height};
  PairHalf a = ReadHalf(files, first, firstPng, options, half);
  PairHalf b = ReadHalf(files, second, secondPng, options, half);
  return Guarded(first, [&] {
    Bitmap slide = pictures::ComposePair(a.picture, b.picture, screen);
    const int32_t middle = screen.width / 2;
    pictures::DrawCaption(slide, a.facts.caption, screen.height, {0, 0, middle, screen.height},
                          pictures::CaptionCorner::LowerLeft);
    pictures::DrawCaption(slide, b.facts.caption, screen.height, {middle, 0, screen.width, screen.height});
    // Neither photo's Exif data or colour profile speaks for the pair.
    a.facts.bytes = Encode(slide, options.quality);
    return PreparedPair{std::move(a.facts), std::move(b.facts)};
  });
}

std::optional<PictureSize> SeenSize(FileAccess& files, const std::string& path, bool png,
                                    const SlideOptions& options) {
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) return std::nullopt;
  // The frame header follows the Exif data and colour profiles, well within this.
  std::vector<uint8_t> start(1024 * 1024);
  start.resize(file->Read(start.data(), start.size()));
  const auto u16 = [&](size_t at) { return static_cast<int32_t>((start[at] << 8) | start[at + 1]); };
  if (png) {
    if (start.size() < 24 || std::memcmp(start.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    // Widths beyond 16 bits are refused by the decoder anyway.
    if (start[16] || start[17] || start[20] || start[21]) return std::nullopt;
    return PictureSize{u16(18), u16(22)};
  }
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(start.data(), start.size())) {
    const bool frame = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 &&
                       s.marker != 0xCC;
    if (!frame || s.size < 5) continue;
    const PictureSize stored{u16(s.offset + 3), u16(s.offset + 1)};
    const int turn = options.upright ? pictures::JpegOrientation(start.data(), start.size()) : 1;
    return Turned(stored, turn);
  }
  return std::nullopt;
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
