#include "maker/picture_reading.h"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <new>
#include <vector>

#include "authoring/file_work.h"
#include "authoring/slide_prep.h"
#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "pictures/exif_details.h"
#include "pictures/exif_orientation.h"
#include "pictures/picture_orientation.h"
#include "pictures/picture_decoder.h"
#include "pictures/png_io.h"

namespace pavonix::maker {
namespace {

// Exif data lies in the first 64 KiB of a camera's file; the picture's own
// header follows it.
constexpr size_t kGlanceBytes = 192 * 1024;

// Every format but JPEG is decoded whole, through the pictures' decoder.  The
// content tells, as it does when the package is made.
// What is no known picture at all is left to the JPEG decoder's words.
bool IsPng(const std::vector<uint8_t>& data) {
  const pictures::PictureFormat format = pictures::SniffPicture(data.data(), data.size());
  return format != pictures::PictureFormat::Jpeg && format != pictures::PictureFormat::Unknown;
}

pictures::Picture DecodeWhole(const std::vector<uint8_t>& data, const std::string& path, bool upright) {
  pictures::ReadOptions options;
  options.upright = upright;
  return pictures::ReadPicture(data, path, options);
}

// Up to count bytes from the start of the file; nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadStart(FileAccess& files, const std::string& path, size_t count) {
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes(count);
  bytes.resize(file->Read(bytes.data(), bytes.size()));
  return bytes;
}

// Width and height from the frame header (SOFn), if the data reaches it.
PictureSize JpegFrameSize(const std::vector<uint8_t>& data) {
  for (const pictures::JpegSegment& s : pictures::MarkerSegments(data.data(), data.size())) {
    const bool frame = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 &&
                       s.marker != 0xCC;
    if (!frame || s.size < 5) continue;
    const uint8_t* p = data.data() + s.offset;
    return {(int32_t{p[3]} << 8) | p[4], (int32_t{p[1]} << 8) | p[2]};
  }
  return {};
}

PictureSize PngSize(const std::vector<uint8_t>& data) {
  if (!pictures::LooksLikePng(data) || data.size() < 24) return {};
  auto u32 = [&](size_t at) {
    return static_cast<int32_t>((uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                                (uint32_t{data[at + 2]} << 8) | data[at + 3]);
  };
  return {u32(16), u32(20)};
}

Bitmap Fitted(const Bitmap& picture, PictureSize box) {
  const PictureSize size{picture.Width(), picture.Height()};
  const PictureSize fitted = pictures::FitWithin(size, box);
  return fitted == size ? picture : pictures::ScaleDown(picture, fitted);
}

// The decoder's refusal in words; its own words where it has them.
std::string JpegProblem(const EJPEG& e) {
  const std::string what = e.what();
  const std::string code = "(JPEG error #" + std::to_string(e.Code()) + ")";
  if (what.rfind("JPEG error #", 0) != 0) return what;
  switch (e.Code()) {
    case JERR_NO_SOI: return "not a JPEG picture " + code;
    case JERR_INPUT_EMPTY: return "the file is empty " + code;
    case JERR_INPUT_EOF: return "the file is cut short " + code;
    default: return "a damaged JPEG picture " + code;
  }
}

void TakeFacts(const std::vector<uint8_t>& data, bool png, PictureReading& reading) {
  if (png) {
    reading.facts.size = PngSize(data);
    return;
  }
  reading.facts.size = JpegFrameSize(data);
  reading.facts.orientation = pictures::JpegOrientation(data.data(), data.size());
  reading.facts.dateTaken = pictures::ReadExifDetails(data.data(), data.size()).dateTaken;
}

}  // namespace

int ScaleCovering(PictureSize size, PictureSize box) {
  for (int d : {8, 4, 2}) {
    if ((size.width + d - 1) / d >= box.width && (size.height + d - 1) / d >= box.height) return d;
  }
  return 1;
}

PictureReading GlanceAtPicture(FileAccess& files, const std::string& path, PictureSize box) {
  PictureReading reading;
  const auto data = ReadStart(files, path, kGlanceBytes);
  if (!data) {
    reading.problem = "the file cannot be opened";
    return reading;
  }
  const bool png = IsPng(*data);
  TakeFacts(*data, png, reading);
  if (png) return reading;
  const pictures::ExifDetails details = pictures::ReadExifDetails(data->data(), data->size());
  if (details.thumbnailSize == 0) return reading;
  try {
    Bitmap thumbnail;
    DecodeJpeg(data->data() + details.thumbnailOffset, details.thumbnailSize, thumbnail);
    reading.thumbnail = Fitted(thumbnail, box);
  } catch (const EPavonixError&) {
    // A broken thumbnail only means waiting for the full read.
  } catch (const std::bad_alloc&) {
  }
  return reading;
}

PictureReading ReadPicture(FileAccess& files, const std::string& path, PictureSize box) {
  PictureReading reading;
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) {
    reading.problem = "the file cannot be opened";
    return reading;
  }
  const int64_t size = file->Size();
  std::vector<uint8_t> data;
  try {
    data.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  } catch (const std::bad_alloc&) {
    reading.problem = "the file is too large to read";
    return reading;
  }
  if (size < 0 || file->Read(data.data(), data.size()) != data.size()) {
    reading.problem = "the file cannot be read";
    return reading;
  }
  const bool png = IsPng(data);
  TakeFacts(data, png, reading);
  std::vector<std::string> captionNotes;
  reading.facts.fileCaption = authoring::CaptionFromFiles(files, path, captionNotes);
  if (!captionNotes.empty()) reading.facts.captionFileNote = captionNotes.front();
  try {
    if (png) {
      const pictures::Picture picture = DecodeWhole(data, path, false);
      reading.facts.size = picture.info.size;
      reading.facts.orientation = picture.info.orientation;
      reading.facts.notes = picture.info.notes;
      reading.thumbnail = Fitted(picture.pixels, box);
      return reading;
    }
    // What the header tells the user (a colour profile that cannot be used).
    try {
      reading.facts.notes = pictures::OpenPicture(data.data(), data.size(), path)->Info().notes;
    } catch (const pictures::PictureError&) {
      // The decoding below says what is wrong.
    }
    Bitmap decoded;
    JpegDecodeNotes notes;
    const PictureSize size = reading.facts.size;
    DecodeJpegScaled(data.data(), data.size(), ScaleCovering(size, pictures::FitWithin(size, box)), decoded, &notes);
    reading.facts.size = {notes.width, notes.height};
    if (notes.endedEarly) {
      reading.problem = authoring::kCutShort;
      return reading;
    }
    reading.thumbnail = Fitted(decoded, box);
  } catch (const pictures::PictureError& e) {
    reading.problem = e.Reason();
  } catch (const EJPEG& e) {
    reading.problem = JpegProblem(e);
  } catch (const EPavonixError& e) {
    reading.problem = e.what();
  } catch (const std::bad_alloc&) {
    reading.problem = "not enough memory for the picture";
  }
  return reading;
}

Bitmap PictureForPreview(FileAccess& files, const std::string& path, PictureSize box, bool upright) {
  const std::vector<uint8_t> data = authoring::ReadWholeFile(files, path);
  if (IsPng(data)) return DecodeWhole(data, path, upright).pixels;
  PictureReading facts;
  TakeFacts(data, false, facts);
  // The box as the stored picture sees it.
  const bool swap = upright && pictures::SwapsSides(facts.facts.orientation);
  const PictureSize storedBox = swap ? PictureSize{box.height, box.width} : box;
  Bitmap decoded;
  const PictureSize size = facts.facts.size;
  DecodeJpegScaled(data.data(), data.size(), ScaleCovering(size, pictures::FitWithin(size, storedBox)), decoded);
  return upright && facts.facts.orientation != 1 ? pictures::Upright(decoded, facts.facts.orientation) : decoded;
}

Bitmap SlideForPreview(FileAccess& files, const std::string& path, const std::string& partner, PictureSize box,
                       const authoring::SlideOptions& slides) {
  if (!authoring::Composes(slides)) return PictureForPreview(files, path, box, slides.upright);
  const authoring::PreparedSlide prepared = partner.empty()
                                                ? authoring::PrepareSlide(files, path, slides)
                                                : authoring::PreparePair(files, path, partner, slides).first;
  // A picture that needs no composing (no caption for it, and already the
  // screen's shape) goes into the package as it is.
  if (prepared.bytes.empty()) return PictureForPreview(files, path, box, slides.upright);
  Bitmap slide;
  DecodeJpeg(prepared.bytes.data(), prepared.bytes.size(), slide);
  return Fitted(slide, box);
}

}  // namespace pavonix::maker
