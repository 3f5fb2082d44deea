// Listening to a track of the Maker's list with the show's own players: mp3
// through the engine's MP3 player, wav, mid and rmi through its media player.
// The players take names in the ANSI code page: a track whose name has letters
// the code page lacks is played by its short name, or from a copy in the
// Maker's work folder.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "engine/windows/media_player_win32.h"
#include "engine/windows/mp3_player_win32.h"
#include "maker/maker_system_win32.h"

namespace pavonix::maker {

class MusicPreview {
 public:
  // window receives the players' reports and hands them to HandleMessage.
  MusicPreview(HWND window, WorkFolder& work) : window_(window), work_(work) {}

  // Plays the file (a UTF-8 name) from its start, after stopping whatever
  // played.  Raises the player's error when it refuses the file.
  void Play(const std::string& path);
  void Stop();
  bool Playing() const { return playing_; }
  const std::string& Track() const { return track_; }

  // The players' end-of-play reports: true when the message was one; failed
  // says whether the track could not be played.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& ended, bool& failed);

 private:
  // The track under a name the players can open.
  std::string PlayableName(const std::string& path);

  HWND window_;
  WorkFolder& work_;
  std::string copy_;  // the folder with the copy of the track played last, if one was made
  std::unique_ptr<TMP3Player> mp3_;
  std::unique_ptr<TMediaPlayer> media_;
  bool playing_ = false;
  std::string track_;
};

}  // namespace pavonix::maker
