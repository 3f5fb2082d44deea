// The MP3 player of the show: plays an mp3 file through the wave device,
// decoding it itself on a thread of its own, so mp3 tracks play on every Windows
// whether or not it has an MP3 codec.
//
// The file is opened when its name is set (others may read it, nobody may write
// it) and stays open until another name is set, also after it has been played to
// its end, so that it can be played again.  Playback runs on the player's thread:
// it decodes a few buffers ahead and sleeps between them.  The end of playback is
// posted to the owner's window as EndMessage() and belongs to the player if
// TakeEndReport says so; the window's thread then hands the reason on (OnEndPlay).
// All calls come from the window's thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/show/music_players.h"

namespace pavonix {

class TMP3Player final : public Mp3Player {
 public:
  // notifyWindow receives the end-of-play messages.
  explicit TMP3Player(HWND notifyWindow);
  ~TMP3Player() override;
  TMP3Player(const TMP3Player&) = delete;
  TMP3Player& operator=(const TMP3Player&) = delete;

  // With AutoPlay (always on here) a non-empty name also starts playing.
  void SetFileName(const std::string& fileName) override;
  void Play() override;
  void Destroy() override;

  // The message that reports the end of play to the window.
  static UINT EndMessage();
  // Whether a message of EndMessage() is a report of the current playback;
  // gives its reason (0: played to its end).  Reports of a playback that has
  // since been stopped, replaced or destroyed are not.
  bool TakeEndReport(WPARAM wParam, LPARAM lParam, int32_t& reason);

  // True from Play until the playback has ended or been stopped.
  bool Playing() const { return thread_.joinable() && !finished_; }

 private:
  // Stops the running playback, if any, and waits for its thread.
  void StopPlayback();
  void PlaybackThread(uint32_t playback);
  // Runs one playback to its end or to a stop: the reason to report.
  int32_t RunPlayback();

  HWND notifyWindow_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  // Set by the player's own calls to stop the thread; the thread sleeps on
  // wake_ and finds it there.
  HANDLE wake_ = nullptr;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> finished_{false};
  // Set once destroyed: the thread then posts nothing.
  std::atomic<bool> silenced_{false};
  std::thread thread_;
  // Numbers each playback, so that a late report of an earlier one is dropped.
  uint32_t playback_ = 0;
  bool destroyed_ = false;
};

}  // namespace pavonix
