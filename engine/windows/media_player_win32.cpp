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

// The file name of the driver that MCI loads for a device type, from the tables
// it reads them from: the MCI32 registry key, then system.ini's [mci] section.
std::string MciDriverFileName(const std::string& type) {
  char name[MAX_PATH] = "";
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\MCI32", 0, KEY_QUERY_VALUE,
                    &key) == ERROR_SUCCESS) {
    DWORD valueType = 0;
    DWORD size = sizeof(name) - 1;
    if (RegQueryValueExA(key, type.c_str(), nullptr, &valueType, reinterpret_cast<BYTE*>(name), &size) !=
            ERROR_SUCCESS ||
        valueType != REG_SZ) {
      size = 0;
    }
    name[size] = '\0';
    RegCloseKey(key);
  }
  if (name[0] == '\0') GetPrivateProfileStringA("mci", type.c_str(), "", name, sizeof(name), "system.ini");
  return name;
}

// The device type that MCI chose for an open device, where Open named none.
std::string OpenDeviceType(MCIDEVICEID device) {
  MCI_GETDEVCAPS_PARMS parms{};
  parms.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  if (mciSendCommandA(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)) !=
      0) {
    return {};
  }
  switch (parms.dwReturn) {
    case MCI_DEVTYPE_WAVEFORM_AUDIO: return "waveaudio";
    case MCI_DEVTYPE_SEQUENCER: return "sequencer";
    case MCI_DEVTYPE_DIGITAL_VIDEO: return "mpegvideo";
    default: return {};
  }
}

// MCI loads a device type's driver when the first device of that type opens and
// unloads it when the last one closes.  The wave driver plays on a thread of its
// own, which posts MM_MCINOTIFY as its last act and only then returns through
// the driver's code: the window that closes the device on that notify, as the
// show does between tracks, can unload the driver under that thread, which then
// faults on its way out (seen under Wine on a loaded machine, as an execute
// fault at a return address inside the driver).  So a driver, once loaded,
// stays loaded until the process ends.
void KeepDriverLoaded(const std::string& type) {
  if (type.empty()) return;
  const std::string driver = MciDriverFileName(type);
  HMODULE module = nullptr;
  // Only the module that MCI has loaded: nothing is loaded here.
  if (!driver.empty()) GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, driver.c_str(), &module);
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
  KeepDriverLoaded(type.empty() ? OpenDeviceType(device_) : type);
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
