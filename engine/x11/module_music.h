// The show's background music on Linux: the music of the Windows show
// (BackgroundMusic: track order, the package's sound settings, one sound file per
// kind) with the players of players.h.
//
// MIDI tracks have no synthesizer here and are skipped (players.h).  A package
// whose tracks are all MIDI would then be skipped through over and over without a
// sound; once a whole cycle of tracks has been skipped in a row, the music ends.
//
// Threads: the main loop's; the players post their reports there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/package/mpf_format.h"
#include "engine/show/music.h"
#include "engine/show/show_music.h"
#include "engine/transitions/random.h"
#include "engine/x11/pcm_output.h"
#include "engine/x11/players.h"

namespace pavonix::x11 {

class ModuleMusic final : public ShowMusic {
 public:
  // header: the process's in-memory package header.  extractSoundTrack writes a
  // track to its sound file and returns the file's path, or throws.
  ModuleMusic(const PackageHeader& header, std::function<std::string(int32_t)> extractSoundTrack, PcmOutput& output,
              PostToLoop post);
  ModuleMusic(const ModuleMusic&) = delete;
  ModuleMusic& operator=(const ModuleMusic&) = delete;

  void PrepareFirstTrack() override { music_.PrepareFirstTrack(); }
  void Start() override { music_.Start(); }
  // onStop runs first: the show is ending (the module arms its exit deadline,
  // as stopping a player may wait for a sound server).
  void Stop() override {
    if (onStop_) onStop_();
    music_.Stop();
  }
  void OnStop(std::function<void()> onStop) { onStop_ = std::move(onStop); }

  BackgroundMusic& Music() { return music_; }

 private:
  static MusicEnvironment Environment(const PackageHeader& header, std::function<std::string(int32_t)> extract,
                                      RandomSource& random, Mp3Player& mp3Player, MediaPlayer& mediaPlayer);
  void MediaPlayerNotify(MciNotifyValue value, bool skipped);
  void Mp3PlayerEndPlay(int32_t reason);

  const PackageHeader& header_;
  FileMp3Player MP3Player;
  FileMediaPlayer SaverMediaPlayer;
  Xoshiro256 random_;
  BackgroundMusic music_;
  int32_t skippedInRow_ = 0;
  std::function<void()> onStop_;
};

}  // namespace pavonix::x11
