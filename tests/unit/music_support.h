// A show's music with everything around it faked: a package in an in-memory file
// system that shuts writers out as Windows does, the real package access writing
// the sound files, and two players that hold their file the way the real ones do
// (the MP3 player keeps it open after a natural end, the media player until its
// next Open or Close).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/memory_file_access.h"
#include "engine/package/saver_comm.h"
#include "engine/show/music.h"
#include "engine/transitions/random.h"

namespace pavonix::test {

constexpr uint16_t kMp3 = 0;
constexpr uint16_t kWav = 1;
constexpr uint16_t kMid = 2;

// The payload of track i: its text is what the players find in the sound file.
std::string TrackPayload(int32_t track);

class FakeMp3Player final : public Mp3Player {
 public:
  FakeMp3Player(MemoryFileAccess& files, std::vector<std::string>& log) : files_(files), log_(log) {}
  void SetFileName(const std::string& fileName) override;
  void Play() override;
  void Destroy() override;

  bool playing = false;
  bool destroyed = false;
  std::string content;  // of the file it opened last

 private:
  MemoryFileAccess& files_;
  std::vector<std::string>& log_;
  std::unique_ptr<FileHandle> file_;
};

class FakeMediaPlayer final : public MediaPlayer {
 public:
  FakeMediaPlayer(MemoryFileAccess& files, std::vector<std::string>& log) : files_(files), log_(log) {}
  void SetFileName(const std::string& fileName) override;
  // Refuses, as MCI does, a file it cannot open.
  void Open() override;
  void Play() override;
  void Close() override;

  bool playing = false;
  std::string content;

 private:
  MemoryFileAccess& files_;
  std::vector<std::string>& log_;
  std::string fileName_;
  std::unique_ptr<FileHandle> device_;
};

struct ShowSettings {
  std::vector<uint16_t> kinds;  // one per track
  uint8_t firstSoundOnly = 0;
  uint8_t soundContinue = 1;
  uint8_t soundOff = 0;
  uint32_t waveDevices = 1;
  uint64_t seed = 1;
};

class FakeShow {
 public:
  explicit FakeShow(const ShowSettings& settings);

  // The window's side: creation, first show, end of the show.
  void Create() { music.PrepareFirstTrack(); }
  void Show() { music.Start(); }
  void End() { music.Stop(); }

  // The playing track reaches its end: the player reports it as the real one
  // does.  Returns the track that was playing, or -1 when nothing played.
  int32_t FinishTrack();
  // Tracks played by FinishTrack calls until one finds nothing playing, at most
  // limit of them.
  std::vector<int32_t> PlayOn(int limit);
  bool AnythingPlaying() const { return mp3.playing || media.playing; }

  // Another reader holding the package without sharing, as the slide thread
  // would with a file system that does not share reads.
  void HoldPackage();
  void ReleasePackage() { packageHolder_.reset(); }
  // The next sound file written disappears right after, as if deleted.
  bool deleteAfterWrite = false;

  MemoryFileAccess files;
  SaverComm comm{files};
  std::vector<std::string> log;
  std::map<int32_t, int> writes;  // track -> sound files written for it
  uint32_t waveDevices;
  FakeMp3Player mp3{files, log};
  FakeMediaPlayer media{files, log};
  Xoshiro256 random;
  std::unique_ptr<BackgroundMusic> owned;
  BackgroundMusic& music;

 private:
  std::unique_ptr<FileHandle> packageHolder_;
};

}  // namespace pavonix::test
