// 16-bit PCM output on the default wave device, fed a few buffers at a time.
//
// The device sets an event each time a buffer has played, so the thread that
// feeds it sleeps on that event between buffers instead of polling.  One thread
// uses an object at a time.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/show/mp3_decoder.h"

namespace pavonix {

class WaveOutput {
 public:
  WaveOutput() = default;
  ~WaveOutput() { Close(); }
  WaveOutput(const WaveOutput&) = delete;
  WaveOutput& operator=(const WaveOutput&) = delete;

  // Opens the wave mapper for format with bufferCount buffers of about
  // bufferMilliseconds each; the device sets event whenever a buffer is done.
  // False when there is no device or it refuses the format.
  bool Open(const PcmFormat& format, HANDLE event, int bufferCount, int bufferMilliseconds);
  // Stops the sound at once and lets go of the device.
  void Close();

  // A buffer that may be filled (never queued, or played out), or -1 when all
  // of them are queued.
  int FreeBuffer();
  uint8_t* Data(int buffer) { return buffers_[buffer].data.data(); }
  size_t Capacity() const { return capacity_; }
  // Queues the first bytes of a buffer for playing.  False when the device
  // refuses them.
  bool Queue(int buffer, size_t bytes);
  // True when nothing is queued any more: everything has played.
  bool Idle();

 private:
  struct Buffer {
    WAVEHDR header{};
    std::vector<uint8_t> data;
    bool queued = false;
  };
  // Takes a played buffer back from the device.
  void Reclaim(Buffer& buffer);

  HWAVEOUT device_ = nullptr;
  std::vector<Buffer> buffers_;
  size_t capacity_ = 0;
};

}  // namespace pavonix
