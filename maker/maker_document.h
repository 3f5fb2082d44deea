// What the Maker is making: the slides and the tracks in package order, the
// show's settings, and how the pictures are prepared.  Portable; the window
// shows it and edits it through these operations only.
//
// Every list operation takes and gives selections as ascending positions, so
// the window can keep the user's selection across a move or a removal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/pack.h"
#include "engine/package/mpf_format.h"
#include "pictures/area_scaler.h"

namespace pavonix::maker {

using pictures::PictureSize;
using Selection = std::vector<size_t>;

// The screen the pictures are fitted to, in the order the window offers them.
enum class TargetScreen { ThisPc, FullHd, Qhd, Uhd, Keep };

struct ShowSettings {
  uint16_t interval = 5;
  bool randomOrder = false;
  bool soundOn = true;
  bool ignoreMouseMove = false;
  bool firstSoundOnly = false;
  bool soundContinue = true;
  // The engine's options: which monitors show slides, and whether a show goes
  // on where the last one stopped.
  PackageOptions options{MonitorsMode::Each, true, MotionMode::Gentle};
  // One character per effect, as the package stores it: '0' disables.
  std::string effectMask = std::string(126, '1');
  TargetScreen target = TargetScreen::ThisPc;
  // This PC's primary monitor, in physical pixels.
  PictureSize thisPc{1920, 1080};
  bool upright = true;
  int quality = 90;
  // What goes around photos of another shape than the screen (only when they
  // are fitted to one), and the caption written on each slide.
  pictures::Around around = pictures::Around::Blur;
  int32_t fillLoss = pictures::kDefaultFillLoss;
  authoring::CaptionKind caption = authoring::CaptionKind::None;
};

// The size pictures are fitted to, or nothing for TargetScreen::Keep.
std::optional<PictureSize> TargetSize(const ShowSettings& settings);

// Effect k (1 to 128) is enabled when the mask has a character at k that is
// not '0'.  Setting one past the mask's end fills the gap with '0', so that no
// other effect changes.
bool EffectEnabled(const std::string& mask, int32_t k);
void SetEffectEnabled(std::string& mask, int32_t k, bool enabled);

// What the list knows of a picture once it has been read.
struct PictureFacts {
  PictureSize size;         // as stored
  int orientation = 1;      // EXIF, 1 to 8
  std::string dateTaken;    // "YYYY:MM:DD HH:MM:SS" from Exif, or empty
  // What the user should know although the picture can be used ("animated
  // WebP: the first frame is used", a colour profile that cannot be used).
  std::vector<std::string> notes;
  // The caption in the caption file beside the photo, and why it gives none
  // ("the caption file beach.txt is not UTF-8 text: no caption").
  std::string fileCaption;
  std::string captionFileNote;
};

enum class ProbeState { Pending, Ready, Failed };

struct Slide {
  uint64_t id = 0;
  std::string path;
  std::string fileDate;  // the file's time, as dateTaken is written: for pictures without one
  ProbeState state = ProbeState::Pending;
  PictureFacts facts;
  std::string problem;  // why it cannot be used (Failed)
  // The caption typed for it (UTF-8, one line): the caption text of its slide,
  // over the caption file beside the photo.  Empty: the file's, if any.
  std::string caption;
};

struct Track {
  uint64_t id = 0;
  std::string path;
};

enum class ListKind { Slides, Tracks };

// What became of the files handed to Add.
struct AddOutcome {
  size_t slides = 0;
  size_t tracks = 0;
  std::vector<std::string> packages;    // .mpf files: to be opened, not added
  std::vector<std::string> duplicates;  // already in the list
  std::vector<std::string> unknown;     // neither picture nor sound
};

// The pictures and sound files of a folder listing, in the order the user's
// file browser shows them (NaturalLess).
std::vector<std::string> TakenFromFolder(const std::vector<std::string>& names);

// A package (.mpf) by its name.
bool IsPackagePath(const std::string& path);

// Names as people sort them: letters without regard to case, and runs of
// digits by their value, so "IMG_2" comes before "IMG_10".
bool NaturalLess(const std::string& a, const std::string& b);

// What a build leaves out, and the package it asks for.
struct BuildPlan {
  authoring::PackRequest request;
  std::vector<const Slide*> leftOut;  // pictures that cannot be read
};

class MakerDocument {
 public:
  const std::vector<Slide>& Slides() const { return slides_; }
  const std::vector<Track>& Tracks() const { return tracks_; }
  ShowSettings& Settings() { return settings_; }
  const ShowSettings& Settings() const { return settings_; }

  // Adds pictures and sound files at the end of their lists, in the order
  // given; fileDate gives each picture's file date (may be empty).
  AddOutcome Add(const std::vector<std::string>& paths,
                 const std::vector<std::string>& fileDates = {});

  Selection Remove(ListKind list, const Selection& selected);
  Selection MoveUp(ListKind list, const Selection& selected);
  Selection MoveDown(ListKind list, const Selection& selected);
  void SortByName();
  // Oldest first; pictures without a date taken by their file's date.
  void SortByDate();
  void Clear();

  Slide* FindSlide(uint64_t id);
  void SetFacts(uint64_t id, const PictureFacts& facts);
  void SetProblem(uint64_t id, const std::string& problem);
  // Its line breaks become spaces; blanks around it go.
  void SetCaption(uint64_t id, const std::string& caption);

  // For each slide, the one that shares its slide when the build pairs
  // portraits (Around::Pair on a landscape screen), as the build chooses them
  // from the pictures read so far: two portraits in a row of the slides that
  // can be used.
  std::vector<std::optional<size_t>> Partners() const;

  // The settings of an opened package; its pictures are then kept as they are.
  void TakeSettingsOf(const PackageHeader& header);

  // The reasons the show cannot be built, for the user; empty when it can.
  std::vector<std::string> Problems() const;
  // The package request for out: tracks, then the slides that can be read.
  BuildPlan Plan(const std::string& out) const;

  // The picture as the package will hold it is larger than the screen it is
  // meant for (the target, or this PC's screen when pictures are kept).
  bool LargerThanScreen(const Slide& slide) const;

 private:
  std::vector<Slide> slides_;
  std::vector<Track> tracks_;
  ShowSettings settings_;
  uint64_t nextId_ = 1;
};

}  // namespace pavonix::maker
