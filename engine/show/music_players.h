// The two players that the background music drives, as the music sees them.
//
// mp3 tracks go to the MP3 player, which decodes by itself; every other sound
// file (wav, mid, rmi) goes to the media player, which hands it to MCI.  The
// Windows build has the real ones (TMP3Player, TMediaPlayer); tests drive the
// music with fakes.  Both report the end of play on the window's thread, and the
// window passes the report on to BackgroundMusic (MP3PlayerEndPlay,
// SaverMediaPlayerNotify).
#pragma once

#include <cstdint>
#include <string>

#include "engine/package/errors.h"

namespace pavonix {

// MCI's refusal of a command, with MCI's own description of the error.
class EMCIDeviceError : public EPavonixError {
 public:
  using EPavonixError::EPavonixError;
};

class Mp3Player {
 public:
  virtual ~Mp3Player() = default;
  // A non-empty name opens that file and starts playing it from the start; an
  // empty name stops any playback and closes the open file.  The open file stays
  // open (shut to writers) after it has been played to its end, so that it can
  // be played again.
  virtual void SetFileName(const std::string& fileName) = 0;
  // Plays the open file from its start; nothing while it is playing or when no
  // file is open.
  virtual void Play() = 0;
  // Stops at once and lets go of the file and the sound device; no end report
  // follows, and the player is not used again.
  virtual void Destroy() = 0;
};

// End of play reported by the MP3 player: 0 when the file was played to its end.
constexpr int32_t kMp3EndedNaturally = 0;
constexpr int32_t kMp3StoppedByCall = 1;
constexpr int32_t kMp3PlaybackFailed = 2;

// How an MCI command that asked for a notification completed.
enum class MciNotifyValue : uint8_t { Successful, Superseded, Aborted, Failure };

// The device's MCI mode when the notification arrived.
enum class MciMode : uint8_t { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open, Unknown };

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // The file that the next Open opens.
  virtual void SetFileName(const std::string& fileName) = 0;
  // Closes the open device, then opens an MCI device for the file and waits
  // until it is open.  Throws EMCIDeviceError when MCI refuses.
  virtual void Open() = 0;
  // Starts playback and returns at once; a notification reports its end.
  // Throws EMCIDeviceError when MCI refuses.
  virtual void Play() = 0;
  // Closes the open device, which lets go of its file; nothing when none is open.
  virtual void Close() = 0;
};

}  // namespace pavonix
