// Making a package from pictures and sound files: what `mpftool pack` and the
// Maker's Save and Make installer both run.
//
// Layout: header, sound entries, slide entries, then the payloads back to back
// in directory order; the header's reserved bytes hold the engine's options
// behind their mark (package_options.h), the entries' reserved bytes are zero.  Inputs are checked for type,
// size and readability first; then the sounds are copied and the pictures
// decoded (and converted where asked) on every core and written in order, so
// memory holds only the few pictures in work.  The directory is written last,
// once every payload's size is known.  The package goes to a temporary file
// beside the target that is renamed over it at the end, so the target is
// either the old file or the whole new one.
//
// The same request gives the same bytes, whoever asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/file_work.h"
#include "authoring/slide_prep.h"
#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"
#include "engine/package/package_options.h"

namespace pavonix::authoring {

// How an input is taken, by its file name's extension.  A picture's format is
// then told by its content: the extension only says that it is one.
// Picture: HEIF (.heic, .heif), AVIF (.avif) or WebP (.webp).
enum class InputKind { Sound, Jpeg, Png, Picture, Unknown };
InputKind KindOfInput(std::string_view path);
// True for the kinds that are pictures.
bool IsPictureKind(InputKind kind);
// The sound kind of the package (0 mp3, 1 wav, 2 mid, 3 rmi); 0 for other names.
uint16_t SoundKindOf(std::string_view path);

// What to do with an input that cannot go into the package.
enum class OnRefusal {
  Stop,      // the first one, in the order given, ends the job with its error
  LeaveOut,  // it is left out and reported; the others make the package
};

struct PackRequest {
  // The show's settings.  ImageCount and SoundCount are set by Pack; every
  // byte that no setting names should be zero.
  PackageHeader header;
  // The engine's options, stored behind their mark in the header's reserved
  // bytes (package_options.h).  Every package made here carries them.
  PackageOptions options = kNewPackageOptions;
  // The files in the order given: sounds and slides may be mixed; each kind
  // keeps its own order in the package.
  std::vector<std::string> inputs;
  SlideOptions slides;
  std::string out;
  // Appended to out for the file that is written first.
  std::string temporarySuffix = ".tmp";
  OnRefusal onRefusal = OnRefusal::Stop;
  // Threads that prepare pictures; 0: one per core, at most four.
  unsigned threads = 0;
  // Fewer slides than this in the end (all refused, under LeaveOut) is a
  // failure, and the target stays as it was.
  size_t leastSlides = 0;
};

// What became of one input.
enum class InputOutcome {
  Kept,       // goes in byte for byte
  Scaled,     // scaled down to fit (turned upright first where asked)
  Turned,     // turned upright without loss
  Reencoded,  // turned upright and encoded anew
  FromPng,    // a PNG picture, encoded as JPEG
  Converted,  // a HEIF, AVIF or WebP picture, encoded as JPEG
  Composed,   // arranged on a slide and/or captioned, encoded anew: see arrangement
  Refused,    // left out (OnRefusal::LeaveOut): see reason
};

struct InputResult {
  InputKind kind = InputKind::Unknown;
  InputOutcome outcome = InputOutcome::Kept;
  std::string reason;        // why it was refused
  pictures::PictureSize size;   // pictures: as stored in the input
  int orientation = 1;       // pictures: the input's EXIF orientation
  bool recoloured = false;   // pictures: colours converted into sRGB from their profile
  // Composed pictures: how the slide was arranged, the caption drawn on it
  // (empty: none) and, for a pair, the input that shares the slide.
  pictures::Arrangement arrangement = pictures::Arrangement::Fitted;
  std::string caption;
  std::optional<size_t> partner;
  // What the user should know although the picture went in ("animated WebP:
  // the first frame is used", "the caption file beach.txt is not UTF-8 text:
  // no caption").
  std::vector<std::string> notes;
};

struct PackProgress {
  // After each slide is written, on the calling thread: done of total slides
  // (two photos side by side make one slide; path is the first's).
  std::function<void(size_t done, size_t total, const std::string& path)> slideWritten;
  // Asked on every thread between pieces of work, and while pictures decode.
  CancelQuestion cancelled;
};

struct PackResult {
  std::vector<InputResult> inputs;  // one per input, in the order given
  size_t slides = 0;  // slides in the package (a pair of photos makes one)
  size_t sounds = 0;
  int64_t bytes = 0;  // of the package
};

// Makes the package.  Raises AuthoringError (naming the file) when an input is
// refused under OnRefusal::Stop or the package cannot be written, and
// AuthoringCancelled when asked to stop; either way nothing is left of the new
// package.
PackResult Pack(FileAccess& files, const PackRequest& request, const PackProgress& progress = {});

}  // namespace pavonix::authoring
