// mp3 decoding for the MP3 player, over libmpg123.
//
// The decoder reads the mp3 through a source of the caller's (the player's open
// file, or memory in tests) and gives 16-bit signed PCM, interleaved, at the
// stream's own rate and channel count.  Gapless decoding is on, so the encoder's
// delay and padding are cut and a track gives back exactly the samples that were
// encoded.  Garbage between frames is skipped; a source without a single mp3
// frame is refused.
#pragma once

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

namespace pavonix {

// Where the decoder reads the mp3 from.
class Mp3Source {
 public:
  virtual ~Mp3Source() = default;
  // Reads up to count bytes: the number read, 0 at the end, -1 on a failure.
  virtual int64_t Read(void* buffer, size_t count) = 0;
  // Moves the position to offset from whence (SEEK_SET, SEEK_CUR or SEEK_END):
  // the new position, or -1 when it cannot.
  virtual int64_t Seek(int64_t offset, int whence) = 0;
};

struct PcmFormat {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  // Bytes of one sample frame (all channels, 16 bits each).
  int32_t FrameBytes() const { return channels * 2; }
};

class Mp3Decoder {
 public:
  enum class Status : uint8_t { Ok, End, Failed };

  // The source stays the caller's and must outlive the decoder.
  explicit Mp3Decoder(Mp3Source& source);
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Reads up to the first frame and fixes the output format.  False when the
  // source holds no mp3 audio or cannot be read.
  bool Open();
  const PcmFormat& Format() const { return format_; }

  // Fills buffer with up to size bytes of PCM, whole sample frames only, and
  // returns the bytes written.  status says whether more may follow (Ok), the
  // stream has ended (End) or decoding cannot go on (Failed).
  size_t Decode(uint8_t* buffer, size_t size, Status& status);

 private:
  struct Callbacks;

  Mp3Source& source_;
  mpg123_handle_struct* handle_ = nullptr;
  PcmFormat format_;
  bool open_ = false;
  bool readFailed_ = false;
};

}  // namespace pavonix
