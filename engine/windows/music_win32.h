// The show's background music on Windows: the music of music.h with the real
// players, the wave device count and the package's sound files.
//
// The show window wires it up like this:
//
//   // FormCreate, once the package is open (the window's HWND exists):
//   music_ = std::make_unique<ShowMusicWin32>(hwnd, ProcessSaverComm().Header(),
//       [](int32_t i) { return ProcessSaverComm().ExtractSoundTrack(i); });
//   // The show logic holds it as ShowMusic& and calls PrepareFirstTrack (when
//   // SoundCount > 0), Start (FormShow) and Stop (EndShow).
//
//   // The window procedure offers every message to the music first:
//   LRESULT result = 0;
//   if (music_ && music_->HandleMessage(message, wParam, lParam, result)) return result;
//
//   // The music object goes with the window (FormDestroy or the destructor):
//   // that silences an mp3 track that still plays and closes the MCI device.
//
// The music calls ExtractSoundTrack on the window's thread and catches whatever
// it raises; nothing here throws into the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/package/mpf_format.h"
#include "engine/show/music.h"
#include "engine/show/show_music.h"
#include "engine/transitions/random.h"
#include "engine/windows/media_player_win32.h"
#include "engine/windows/mp3_player_win32.h"

namespace pavonix {

class ShowMusicWin32 final : public ShowMusic {
 public:
  // window: the show window, which receives the players' end-of-play messages
  // and outlives this object.  header: the process's in-memory package header.
  ShowMusicWin32(HWND window, const PackageHeader& header, std::function<std::string(int32_t)> extractSoundTrack);
  ShowMusicWin32(const ShowMusicWin32&) = delete;
  ShowMusicWin32& operator=(const ShowMusicWin32&) = delete;

  void PrepareFirstTrack() override { music_.PrepareFirstTrack(); }
  void Start() override { music_.Start(); }
  void Stop() override { music_.Stop(); }

  // Takes the players' end-of-play messages (MM_MCINOTIFY and the MP3 player's
  // EndMessage) and passes them on to the music: true, with result set, when
  // the message was one of them.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  BackgroundMusic& Music() { return music_; }

 private:
  static MusicEnvironment Environment(const PackageHeader& header,
                                      std::function<std::string(int32_t)> extractSoundTrack,
                                      RandomSource& random, Mp3Player& mp3Player, MediaPlayer& mediaPlayer);

  TMP3Player MP3Player;
  TMediaPlayer SaverMediaPlayer;
  Xoshiro256 random_;
  BackgroundMusic music_;
};

}  // namespace pavonix
