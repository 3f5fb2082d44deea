/*
 * Builds the show's background music from the real players and passes the players' end-of-play
 * window messages on to it. Members are built in the order they are declared, so both players and
 * random_ exist before music_ receives references to them through Environment. HandleMessage runs
 * in the window procedure and claims only the MCI notification and the MP3 player's end message.
 */
#include "engine/windows/music_win32.h"

#include <mmsystem.h>

#include <utility>

#include "engine/package/file_access.h"

namespace pavonix {

ShowMusicWin32::ShowMusicWin32(HWND window, const PackageHeader& header,
                               std::function<std::string(int32_t)> extractSoundTrack)
    : MP3Player(window),
      SaverMediaPlayer(window),
      random_(Xoshiro256::FromClock()),
      music_(Environment(header, std::move(extractSoundTrack), random_, MP3Player, SaverMediaPlayer)) {}

MusicEnvironment ShowMusicWin32::Environment(const PackageHeader& header,
                                             std::function<std::string(int32_t)> extractSoundTrack,
                                             RandomSource& random, Mp3Player& mp3Player,
                                             MediaPlayer& mediaPlayer) {
  MusicEnvironment environment;
  environment.header = &header;
  environment.extractSoundTrack = std::move(extractSoundTrack);
  // Both lambdas capture nothing, so these checks hold no pointer back to this object.
  environment.fileExists = [](const std::string& path) { return SystemFileAccess().Exists(path); };
  environment.waveOutDeviceCount = [] { return static_cast<uint32_t>(waveOutGetNumDevs()); };
  environment.random = &random;
  environment.mp3Player = &mp3Player;
  environment.mediaPlayer = &mediaPlayer;
  return environment;
}

bool ShowMusicWin32::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == MM_MCINOTIFY) {
    // Only the media player sends MCI notifications to the show window; one
    // about a device it has since closed is dropped.
    MciNotifyValue value;
    if (SaverMediaPlayer.TranslateNotify(wParam, lParam, value)) {
      music_.SaverMediaPlayerNotify(value, SaverMediaPlayer.Mode());
    }
    result = 0;
    return true;
  }
  if (message == TMP3Player::EndMessage()) {
    int32_t reason = 0;
    // A report of a stopped, replaced or destroyed playback is still claimed with result 0 but
    // never reaches the music.
    if (MP3Player.TakeEndReport(wParam, lParam, reason)) music_.MP3PlayerEndPlay(reason);
    result = 0;
    return true;
  }
  return false;
}

}  // namespace pavonix
