// The music's two players on Linux, behind the interfaces the Windows show's
// music drives (music_players.h): an MP3 player that decodes with libmpg123, and
// a media player for the other sound files.  Both stream their samples to a
// PcmOutput (the sound server) on a playback thread of their own and report the
// end of play on the main loop's thread, where the music runs.
//
// The media player plays WAVE files through our own reader (wav_reader.h).  There
// is no MIDI synthesizer to hand a MIDI track (.mid, .rmi) to, so the media player
// skips it: it opens and "plays" without a sound and reports at once that the
// track has ended, marked as skipped, and the music goes on with its next track
// (ModuleMusic keeps a package of MIDI tracks alone from going round for ever).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/package/file_access.h"
#include "engine/show/music_players.h"
#include "engine/x11/pcm_output.h"

namespace pavonix::x11 {

// Runs a task on the main loop's thread (MainLoop::Post).
using PostToLoop = std::function<void(std::function<void()>)>;

// What a playback reads: first the format, then the samples.
class PcmSource {
 public:
  enum class Status : uint8_t { Ok, End, Failed };
  virtual ~PcmSource() = default;
  // False when the source holds no sound it can give.
  virtual bool Open(PcmSpec& spec) = 0;
  // Up to size bytes of whole sample frames; status tells whether more follow.
  virtual size_t Read(uint8_t* buffer, size_t size, Status& status) = 0;
};

enum class PlaybackEnd : uint8_t { Played, Stopped, Failed };

// One source played to its end on a thread of its own.
class Playback {
 public:
  // onEnd runs on the playback's thread when it ends, whichever way.
  Playback(PcmOutput& output, std::unique_ptr<PcmSource> source, std::function<void(PlaybackEnd)> onEnd);
  // Stops the sound at once and waits for the thread.
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  bool Finished() const { return finished_; }

 private:
  PlaybackEnd Run();

  PcmOutput& output_;
  std::unique_ptr<PcmSource> source_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

class FileMp3Player final : public Mp3Player {
 public:
  // onEndPlay gets the reason (kMp3EndedNaturally, ...) on the main loop's thread.
  FileMp3Player(PcmOutput& output, PostToLoop post, std::function<void(int32_t)> onEndPlay);
  ~FileMp3Player() override;
  FileMp3Player(const FileMp3Player&) = delete;
  FileMp3Player& operator=(const FileMp3Player&) = delete;

  void SetFileName(const std::string& fileName) override;
  void Play() override;
  void Destroy() override;

  bool Playing() const { return playback_ != nullptr && !playback_->Finished(); }

 private:
  void StopPlayback();
  void Report(uint32_t generation, int32_t reason);

  PcmOutput& output_;
  PostToLoop post_;
  std::function<void(int32_t)> onEndPlay_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<Playback> playback_;
  // Numbers the playbacks, so that a late report of an earlier one is dropped.
  uint32_t generation_ = 0;
  bool destroyed_ = false;
  // Reports posted to the loop find out through it whether the player is still there.
  std::shared_ptr<FileMp3Player*> self_;
};

class FileMediaPlayer final : public MediaPlayer {
 public:
  // onNotify gets the end of play on the main loop's thread: how it ended, and
  // whether the track was skipped (MIDI) rather than played.
  FileMediaPlayer(PcmOutput& output, PostToLoop post, std::function<void(MciNotifyValue, bool skipped)> onNotify);
  ~FileMediaPlayer() override;
  FileMediaPlayer(const FileMediaPlayer&) = delete;
  FileMediaPlayer& operator=(const FileMediaPlayer&) = delete;

  void SetFileName(const std::string& fileName) override { fileName_ = fileName; }
  // Throws EMCIDeviceError for a file it cannot play, with the reason.
  void Open() override;
  void Play() override;
  void Close() override;

 private:
  enum class Kind : uint8_t { None, Wave, Midi };
  void Report(uint32_t generation, MciNotifyValue value, bool skipped);

  PcmOutput& output_;
  PostToLoop post_;
  std::function<void(MciNotifyValue, bool)> onNotify_;
  std::string fileName_;
  Kind kind_ = Kind::None;
  std::unique_ptr<FileHandle> file_;
  std::unique_ptr<Playback> playback_;
  uint32_t generation_ = 0;
  std::shared_ptr<FileMediaPlayer*> self_;
};

}  // namespace pavonix::x11
