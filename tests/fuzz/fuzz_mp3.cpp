// The MP3 player's decoder on any bytes: a track in a package can hold anything.
// Decoding must end (by End or Failed) without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/show/mp3_decoder.h"

namespace {

class BytesSource final : public pavonix::Mp3Source {
 public:
  BytesSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Read(void* buffer, size_t count) override {
    const size_t n = count < size_ - position_ ? count : size_ - position_;
    if (n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return static_cast<int64_t>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(position_)
                                                                     : static_cast<int64_t>(size_);
    if (base + offset < 0 || base + offset > static_cast<int64_t>(size_)) return -1;
    position_ = static_cast<size_t>(base + offset);
    return base + offset;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BytesSource source(data, size);
  pavonix::Mp3Decoder decoder(source);
  if (!decoder.Open()) return 0;
  std::vector<uint8_t> buffer(4410 * 4);
  pavonix::Mp3Decoder::Status status = pavonix::Mp3Decoder::Status::Ok;
  // A bound on the output: a stream cannot give more than a few thousand
  // samples per input byte, so a decoder that never ends is caught here.
  uint64_t total = 0;
  while (status == pavonix::Mp3Decoder::Status::Ok) {
    total += decoder.Decode(buffer.data(), buffer.size(), status);
    if (total > (static_cast<uint64_t>(size) + 1) * 100000) __builtin_trap();
  }
  return 0;
}
