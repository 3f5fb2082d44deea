// One picture on its way into a package: read, checked as the screensaver would
// decode it, and, as the pack options ask, turned upright, scaled down to fit,
// its colours brought into sRGB, or encoded as JPEG from another format.
// Pictures that need none of it go in byte for byte.
//
// With a layout other than black (and a screen to fit) or a caption, the slide
// is composed instead: the picture decoded upright in sRGB, arranged on a slide
// (pictures/slide_layout.h), its caption drawn, and encoded anew.  Two portrait
// photos that the pack puts together make one slide (PreparePair).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/file_access.h"
#include "pictures/area_scaler.h"
#include "pictures/picture_decoder.h"
#include "pictures/slide_layout.h"

namespace pavonix::authoring {

enum class CaptionKind {
  None,
  Date,  // when the photo was taken (Exif DateTimeOriginal), "14 July 2019"
  Name,  // the file's name without its extension
  Text,  // the caption typed for the photo (SlideOptions::captions), else the
         // first line of the caption file beside it (CaptionFileNames)
};

// Why a picture whose data ends before the picture does is refused, by mpftool
// pack and the Maker alike.  The show would decode it and fill the missing rows
// with grey; the user is told instead, and the picture is left out.  A JPEG
// that lacks only its end marker has all its rows and is taken.
inline constexpr char kCutShort[] = "the file is cut short: the end of the picture is missing";

struct SlideOptions {
  std::optional<pictures::PictureSize> fit;  // scale larger pictures down to fit: the screen
  bool upright = false;                   // turn sideways photos upright
  int quality = 90;                       // for every picture encoded anew
  // What goes around photos of another shape than the screen; only with fit
  // (without a screen to fit, pictures are kept as they are).
  pictures::Around around = pictures::Around::Black;
  int32_t fillLoss = pictures::kDefaultFillLoss;  // percent, for Around::Fill
  CaptionKind caption = CaptionKind::None;
  // Captions typed for photos, by the input's path, for CaptionKind::Text: one
  // given here wins over the photo's caption file.  Its first line is taken.
  std::map<std::string, std::string> captions;
};

// True when the options compose slides rather than only fit and turn them.
bool Composes(const SlideOptions& options);

struct PreparedSlide {
  // FromPng: a PNG encoded as JPEG; Converted: a HEIF, AVIF or WebP picture
  // encoded as JPEG; Composed: arranged on a slide or captioned (any format).
  enum class Change { None, Turned, Reencoded, Scaled, FromPng, Converted, Composed };
  pictures::PictureSize size;  // as stored in the input, before any change
  int orientation = 1;      // the input's EXIF orientation
  pictures::PictureFormat format = pictures::PictureFormat::Unknown;
  Change change = Change::None;
  bool recoloured = false;  // its colour profile was converted into sRGB
  std::vector<std::string> notes;  // what the user should know (pictures::PictureInfo::notes, captions)
  std::vector<uint8_t> bytes;  // the new payload; empty when the input goes in as it is
  // Composed slides: how the picture was arranged and the caption drawn on it.
  pictures::Arrangement arrangement = pictures::Arrangement::Fitted;
  std::string caption;
};

// The format is told by the file's content.  Raises AuthoringError naming the
// file when it cannot be read, is not a picture that can be shown, or cannot be
// encoded; AuthoringCancelled when a JpegCancelScope of the calling thread
// stops the decoding.
PreparedSlide PrepareSlide(FileAccess& files, const std::string& path, const SlideOptions& options);

// The two pictures side by side on one slide of the screen's size (options.fit).
// first.bytes is the slide; second.bytes stays empty, and each tells its own
// size, orientation, caption and notes.  Raises AuthoringError naming the file
// that cannot be used.
struct PreparedPair {
  PreparedSlide first, second;
};
PreparedPair PreparePair(FileAccess& files, const std::string& first, const std::string& second,
                         const SlideOptions& options);

// The picture's size as it will be seen (turned when options.upright), from its
// header; none when that cannot be read.  For choosing pairs before any picture
// is decoded.
std::optional<pictures::PictureSize> SeenSize(FileAccess& files, const std::string& path, const SlideOptions& options);

// The caption files looked for beside a photo, in order: "beach.jpg.txt",
// then "beach.txt".
std::vector<std::string> CaptionFileNames(const std::string& path);

// The caption in the first of the photo's caption files that exists; empty
// when none does, or when it is not UTF-8 text (then a note says so).
std::string CaptionFromFiles(FileAccess& files, const std::string& path, std::vector<std::string>& notes);

}  // namespace pavonix::authoring
