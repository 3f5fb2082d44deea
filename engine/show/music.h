// The background music of the full-screen show.
//
// The package's tracks play one after another while the show runs: each cycle
// plays every track once in a shuffled order (or always track 0 when
// FirstSoundOnly is 1), continuing from track to track while SoundContinue is set.
// A track never plays from inside the package: it is first written to its sound
// file beside the package, "mpfsound" plus the extension of its kind, and that
// file is handed to the MP3 player (mp3) or the media player (everything else).
// There is no music at all when sound is off or the PC has no wave device, yet the
// first track is still written when the window is created.
//
// Tracks of one kind share one sound file, and the player that has just finished
// a track still holds that file (the MP3 player keeps it open for another play,
// the media player keeps its device open).  So before the next track is written,
// the player lets go of the file; otherwise writing over it would fail and the
// music would end after the first track.
//
// Nothing here throws.  A track that cannot be written, opened or played ends the
// music for the rest of the show, which goes on in silence: the show has no
// message for it.
//
// Threads: everything runs on the window's thread, where the players report the
// end of play.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/mpf_format.h"
#include "engine/show/music_players.h"
#include "engine/show/show_music.h"
#include "engine/transitions/random.h"

namespace pavonix {

// Everything the music takes from the outside world.  The owner keeps it all
// alive for the music's lifetime.
struct MusicEnvironment {
  // The process's in-memory package header: SoundCount, FirstSoundOnly,
  // SoundContinue and SoundOff are read each time they matter.
  const PackageHeader* header = nullptr;
  // Writes track i to its sound file and returns the file's path, or throws.
  std::function<std::string(int32_t)> extractSoundTrack;
  // True for an existing file.
  std::function<bool(const std::string&)> fileExists;
  // The number of wave output devices; 0 means no music.
  std::function<uint32_t()> waveOutDeviceCount;
  // The draws of the shuffled order.  Absent: a generator of the music's own,
  // seeded from the clock.
  RandomSource* random = nullptr;
  Mp3Player* mp3Player = nullptr;
  MediaPlayer* mediaPlayer = nullptr;
};

class BackgroundMusic final : public ShowMusic {
 public:
  explicit BackgroundMusic(const MusicEnvironment& environment);
  BackgroundMusic(const BackgroundMusic&) = delete;
  BackgroundMusic& operator=(const BackgroundMusic&) = delete;

  void PrepareFirstTrack() override;
  void Start() override;
  void Stop() override;

  // The players' end-of-play reports, which the window passes on.
  void MP3PlayerEndPlay(int32_t reason);
  void SaverMediaPlayerNotify(MciNotifyValue notifyValue, MciMode mode);

  // The next track of the cycle: a track not yet played in it, never the one
  // just played when there is a choice; track 0 when FirstSoundOnly is 1.  -1
  // when the package has no tracks.
  int32_t ChooseNextTrack();
  // Makes track t current and writes its sound file, unless t is negative or
  // already current.  Raises what ExtractSoundTrack raises.
  void PrepareTrack(int32_t t);
  // After a track has ended: prepares the next one and plays it when the
  // settings let the music go on.
  void PlayNextTrack();

  int32_t CurrentTrack() const { return FCurrentTrack; }
  const std::string& SoundFile() const { return FSoundFile; }
  // True once the music has ended for good: after a failure or the show's end.
  bool Ended() const { return ended_; }

 private:
  enum class Gate { Start, Continue };
  // Whether the current sound file may be played now.
  bool MayPlay(Gate gate);
  // Hands the current sound file to its player; a refusal ends the music.
  void PlayCurrentFile(bool restart);
  // Makes the player of the current file let go of it.
  void ReleaseCurrentFile();
  bool PrepareTrackOrEnd(int32_t t);

  int32_t FCurrentTrack = -1;
  std::string FSoundFile;
  std::optional<std::vector<int32_t>> FTrackBag;

  MusicEnvironment environment_;
  RandomSource* random_;
  std::unique_ptr<RandomSource> ownRandom_;
  bool ended_ = false;
  bool mp3PlayerDestroyed_ = false;
};

// The extension of a file name's last part ("" when it has none), lower-cased:
// the players are chosen by it.
std::string LowerCaseExtension(const std::string& fileName);
// True when the file name's extension, lower-cased, is ".mp3".
bool IsMp3FileName(const std::string& fileName);

}  // namespace pavonix
