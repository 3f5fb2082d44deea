#include "engine/windows/mp3_player_win32.h"

#include <cstdio>

#include "engine/show/mp3_decoder.h"
#include "engine/windows/wave_out_win32.h"

namespace pavonix {
namespace {

// Four buffers of 100 ms: 0.4 s of sound decoded ahead rides out a busy moment
// of the slide thread, and the thread wakes ten times a second.  Deeper queues
// delay the end report by about their length under Wine, which would stretch
// the pause between tracks.
constexpr int kBufferCount = 4;
constexpr int kBufferMilliseconds = 100;

// The player's open file, read through its own handle position.
class HandleSource final : public Mp3Source {
 public:
  explicit HandleSource(HANDLE file) : file_(file) {}
  int64_t Read(void* buffer, size_t count) override {
    DWORD got = 0;
    const DWORD want = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    if (!ReadFile(file_, buffer, want, &got, nullptr)) return -1;
    return got;
  }
  int64_t Seek(int64_t offset, int whence) override {
    const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(file_, distance, &position, method)) return -1;
    return position.QuadPart;
  }

 private:
  HANDLE file_;
};

}  // namespace

TMP3Player::TMP3Player(HWND notifyWindow)
    : notifyWindow_(notifyWindow), wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

TMP3Player::~TMP3Player() {
  Destroy();
  if (wake_) CloseHandle(wake_);
}

UINT TMP3Player::EndMessage() {
  static const UINT message = RegisterWindowMessageA("Pavonix.MP3Player.EndPlay");
  return message;
}

void TMP3Player::SetFileName(const std::string& fileName) {
  if (destroyed_) return;
  StopPlayback();
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  if (fileName.empty()) return;
  // Readers are welcome; a writer would change the track under the decoder.
  file_ = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    PostMessageA(notifyWindow_, EndMessage(), ++playback_, kMp3PlaybackFailed);
    return;
  }
  Play();
}

void TMP3Player::Play() {
  if (destroyed_ || file_ == INVALID_HANDLE_VALUE || Playing()) return;
  if (thread_.joinable()) thread_.join();
  stopRequested_ = false;
  finished_ = false;
  ResetEvent(wake_);
  thread_ = std::thread(&TMP3Player::PlaybackThread, this, ++playback_);
}

void TMP3Player::StopPlayback() {
  if (!thread_.joinable()) return;
  stopRequested_ = true;
  SetEvent(wake_);
  thread_.join();
}

void TMP3Player::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  silenced_ = true;
  StopPlayback();
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

bool TMP3Player::TakeEndReport(WPARAM wParam, LPARAM lParam, int32_t& reason) {
  if (destroyed_ || static_cast<uint32_t>(wParam) != playback_) return false;
  reason = static_cast<int32_t>(lParam);
  return true;
}

void TMP3Player::PlaybackThread(uint32_t playback) {
  // The slide thread may run at time-critical priority on a single processor;
  // the player needs little time, but needs it when a buffer runs dry.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  const int32_t reason = RunPlayback();
  finished_ = true;
  if (!silenced_) PostMessageA(notifyWindow_, EndMessage(), playback, reason);
}

int32_t TMP3Player::RunPlayback() {
  // Without the event the thread could not sleep between buffers.
  if (!wake_) return kMp3PlaybackFailed;
  HandleSource source(file_);
  if (source.Seek(0, SEEK_SET) != 0) return kMp3PlaybackFailed;
  Mp3Decoder decoder(source);
  if (!decoder.Open()) return kMp3PlaybackFailed;
  WaveOutput output;
  if (!output.Open(decoder.Format(), wake_, kBufferCount, kBufferMilliseconds)) return kMp3PlaybackFailed;

  bool streamEnded = false;
  bool anySound = false;
  int32_t reason = kMp3EndedNaturally;
  for (;;) {
    // The output's destructor silences the device at once.
    if (stopRequested_) return kMp3StoppedByCall;
    for (int buffer; !streamEnded && !stopRequested_ && (buffer = output.FreeBuffer()) >= 0;) {
      Mp3Decoder::Status status = Mp3Decoder::Status::Ok;
      const size_t bytes = decoder.Decode(output.Data(buffer), output.Capacity(), status);
      if (bytes > 0) {
        if (!output.Queue(buffer, bytes)) return kMp3PlaybackFailed;
        anySound = true;
      }
      if (status != Mp3Decoder::Status::Ok) {
        streamEnded = true;
        // A file without a single sound is no track that ended: reporting a
        // natural end would have the show replay it over and over.
        if (status == Mp3Decoder::Status::Failed || !anySound) reason = kMp3PlaybackFailed;
      }
    }
    if (streamEnded && output.Idle()) return reason;
    WaitForSingleObject(wake_, INFINITE);
  }
}

}  // namespace pavonix
