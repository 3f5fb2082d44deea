#include "engine/windows/media_player_win32.h"

#include "engine/show/music.h"

namespace pavonix {
namespace {

[[noreturn]] void RaiseMciError(MCIERROR error) {
  char text[256] = "";
  if (!mciGetErrorStringA(error, text, sizeof(text)) || text[0] == '\0') {
    wsprintfA(text, "MCI error %lu", static_cast<unsigned long>(error));
  }
  throw EMCIDeviceError(text);
}

}  // namespace

std::string MciDeviceType(const std::string& fileName) {
  const std::string extension = LowerCaseExtension(fileName);
  if (extension == ".wav") return "waveaudio";
  if (extension == ".mid" || extension == ".rmi") return "sequencer";
  return {};
}

void TMediaPlayer::Open() {
  Close();
  const std::string type = MciDeviceType(fileName_);
  MCI_OPEN_PARMSA parms{};
  parms.lpstrElementName = fileName_.c_str();
  DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT;
  if (!type.empty()) {
    parms.lpstrDeviceType = type.c_str();
    flags |= MCI_OPEN_TYPE;
  }
  const MCIERROR error = mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms));
  if (error != 0) RaiseMciError(error);
  device_ = parms.wDeviceID;
}

void TMediaPlayer::Play() {
  if (device_ == 0) RaiseMciError(MCIERR_INVALID_DEVICE_ID);
  MCI_PLAY_PARMS parms{};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow_);
  const MCIERROR error = mciSendCommandA(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms));
  if (error != 0) RaiseMciError(error);
}

void TMediaPlayer::Close() {
  if (device_ == 0) return;
  MCI_GENERIC_PARMS parms{};
  mciSendCommandA(device_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
  device_ = 0;
}

bool TMediaPlayer::TranslateNotify(WPARAM wParam, LPARAM lParam, MciNotifyValue& value) const {
  if (device_ == 0 || static_cast<MCIDEVICEID>(lParam) != device_) return false;
  switch (wParam) {
    case MCI_NOTIFY_SUCCESSFUL: value = MciNotifyValue::Successful; break;
    case MCI_NOTIFY_SUPERSEDED: value = MciNotifyValue::Superseded; break;
    case MCI_NOTIFY_ABORTED: value = MciNotifyValue::Aborted; break;
    default: value = MciNotifyValue::Failure; break;
  }
  return true;
}

MciMode TMediaPlayer::Mode() const {
  if (device_ == 0) return MciMode::NotReady;
  MCI_STATUS_PARMS parms{};
  parms.dwItem = MCI_STATUS_MODE;
  if (mciSendCommandA(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)) != 0) {
    return MciMode::Unknown;
  }
  switch (parms.dwReturn) {
    case MCI_MODE_NOT_READY: return MciMode::NotReady;
    case MCI_MODE_STOP: return MciMode::Stopped;
    case MCI_MODE_PLAY: return MciMode::Playing;
    case MCI_MODE_RECORD: return MciMode::Recording;
    case MCI_MODE_SEEK: return MciMode::Seeking;
    case MCI_MODE_PAUSE: return MciMode::Paused;
    case MCI_MODE_OPEN: return MciMode::Open;
    default: return MciMode::Unknown;
  }
}

}  // namespace pavonix
