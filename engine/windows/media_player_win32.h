// The media player of the show: plays wav, mid and rmi files through MCI.
//
// The MCI device type follows the file's extension ("waveaudio" for .wav,
// "sequencer" for .mid and .rmi; MCI chooses for any other).  Open waits until
// the device is open; Play returns at once and MCI posts MM_MCINOTIFY to the
// owner's window when playback completes, which the window hands on with
// TranslateNotify and Mode (OnNotify).  The device stays open, holding its file,
// until the next Open or Close.  The device type's driver, once MCI has loaded
// it, stays loaded until the process ends: its playing thread may still be
// leaving the driver's code when the window closes the device on the end's
// notify.  All calls come from the window's thread.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "engine/show/music_players.h"

namespace pavonix {

class TMediaPlayer final : public MediaPlayer {
 public:
  // notifyWindow receives MM_MCINOTIFY.
  explicit TMediaPlayer(HWND notifyWindow) : notifyWindow_(notifyWindow) {}
  ~TMediaPlayer() override { Close(); }
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  void SetFileName(const std::string& fileName) override { fileName_ = fileName; }
  void Open() override;
  void Play() override;
  void Close() override;

  // Whether an MM_MCINOTIFY message is about this player's open device, and
  // how the command completed.
  bool TranslateNotify(WPARAM wParam, LPARAM lParam, MciNotifyValue& value) const;
  // The device's current mode; NotReady when no device is open.
  MciMode Mode() const;
  MCIDEVICEID DeviceID() const { return device_; }

 private:
  HWND notifyWindow_;
  std::string fileName_;
  MCIDEVICEID device_ = 0;
};

// The MCI device type for a file, from its extension; empty when MCI should
// choose.
std::string MciDeviceType(const std::string& fileName);

}  // namespace pavonix
