#include "engine/show/mp3_decoder.h"

#include <mpg123.h>

#include <mutex>

namespace pavonix {
namespace {

// libmpg123 needs its tables set up once per process before the first handle.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

// libmpg123 takes a failed read for the end of the stream, so the failure is
// noted here to tell a broken file from one played to its end.
struct Mp3Decoder::Callbacks {
  static mpg123_ssize_t Read(void* handle, void* buffer, size_t count) {
    auto* decoder = static_cast<Mp3Decoder*>(handle);
    const int64_t n = decoder->source_.Read(buffer, count);
    if (n < 0) decoder->readFailed_ = true;
    return static_cast<mpg123_ssize_t>(n);
  }
  static off_t Seek(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<Mp3Decoder*>(handle)->source_.Seek(offset, whence));
  }
};

Mp3Decoder::Mp3Decoder(Mp3Source& source) : source_(source) {
  InitLibrary();
  handle_ = mpg123_new(nullptr, nullptr);
  if (!handle_) return;
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // One 16-bit format for every rate and channel count until the stream says
  // which one it is.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
}

Mp3Decoder::~Mp3Decoder() {
  if (!handle_) return;
  if (open_) mpg123_close(handle_);
  mpg123_delete(handle_);
}

bool Mp3Decoder::Open() {
  if (!handle_ || open_) return open_;
  if (mpg123_replace_reader_handle(handle_, Callbacks::Read, Callbacks::Seek, nullptr) != MPG123_OK) return false;
  if (mpg123_open_handle(handle_, this) != MPG123_OK) return false;
  open_ = true;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
    return false;
  }
  // The sound device is opened once for the whole track, so a later frame of
  // another rate or mode is converted to this format rather than changing it.
  mpg123_format_none(handle_);
  mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16);
  format_.sampleRate = static_cast<int32_t>(rate);
  format_.channels = channels;
  return true;
}

size_t Mp3Decoder::Decode(uint8_t* buffer, size_t size, Status& status) {
  status = Status::Failed;
  if (!open_ || format_.channels == 0) return 0;
  const size_t frameBytes = static_cast<size_t>(format_.FrameBytes());
  size -= size % frameBytes;
  size_t filled = 0;
  int emptyReads = 0;
  status = Status::Ok;
  while (filled < size) {
    size_t done = 0;
    const int result = mpg123_read(handle_, buffer + filled, size - filled, &done);
    filled += done;
    if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
      // A read that neither gives samples nor ends would spin for ever.
      if (done == 0 && ++emptyReads > 64) {
        status = Status::Failed;
        break;
      }
      continue;
    }
    status = result == MPG123_DONE && !readFailed_ ? Status::End : Status::Failed;
    break;
  }
  return filled - filled % frameBytes;
}

}  // namespace pavonix
