#include "engine/x11/module_music.h"

#include <algorithm>

#include "engine/package/file_access.h"

namespace pavonix::x11 {

ModuleMusic::ModuleMusic(const PackageHeader& header, std::function<std::string(int32_t)> extractSoundTrack,
                         PcmOutput& output, PostToLoop post)
    : header_(header),
      MP3Player(output, post, [this](int32_t reason) { Mp3PlayerEndPlay(reason); }),
      SaverMediaPlayer(output, post, [this](MciNotifyValue value, bool skipped) { MediaPlayerNotify(value, skipped); }),
      random_(Xoshiro256::FromClock()),
      music_(Environment(header, std::move(extractSoundTrack), random_, MP3Player, SaverMediaPlayer)) {}

MusicEnvironment ModuleMusic::Environment(const PackageHeader& header, std::function<std::string(int32_t)> extract,
                                          RandomSource& random, Mp3Player& mp3Player, MediaPlayer& mediaPlayer) {
  MusicEnvironment environment;
  environment.header = &header;
  environment.extractSoundTrack = std::move(extract);
  environment.fileExists = [](const std::string& path) { return SystemFileAccess().Exists(path); };
  // The sound server is found when a track starts; without one the track fails
  // and the music ends there, as it does without a wave device.
  environment.waveOutDeviceCount = [] { return 1u; };
  environment.random = &random;
  environment.mp3Player = &mp3Player;
  environment.mediaPlayer = &mediaPlayer;
  return environment;
}

void ModuleMusic::Mp3PlayerEndPlay(int32_t reason) {
  if (reason == kMp3EndedNaturally) skippedInRow_ = 0;
  music_.MP3PlayerEndPlay(reason);
}

void ModuleMusic::MediaPlayerNotify(MciNotifyValue value, bool skipped) {
  if (!skipped) {
    skippedInRow_ = 0;
  } else if (++skippedInRow_ >= std::max<int32_t>(header_.SoundCount(), 1)) {
    // A whole cycle without a track that plays: nothing will ever sound.
    music_.Stop();
    return;
  }
  music_.SaverMediaPlayerNotify(value, MciMode::Stopped);
}

}  // namespace pavonix::x11
