// Where the module's players send their sound: a stream of PCM sample frames to
// the sound server.  The real one is PulseAudio's (pulse_output.h), which also
// serves PipeWire through its PulseAudio service; tests play into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pavonix::x11 {

enum class SampleFormat : uint8_t { U8, S16LE, S24LE, S32LE, Float32LE };

struct PcmSpec {
  SampleFormat format = SampleFormat::S16LE;
  int32_t rate = 0;
  int32_t channels = 0;

  int32_t SampleBytes() const;
  // Bytes of one sample frame: one sample for every channel.
  int32_t FrameBytes() const { return SampleBytes() * channels; }
  friend bool operator==(const PcmSpec&, const PcmSpec&) = default;
};

// One playing stream.  Write blocks while the server's buffer is full; the stream
// is silenced and let go when the object goes, without waiting for what is queued.
class PcmStream {
 public:
  virtual ~PcmStream() = default;
  // Queues whole sample frames; false when the server has gone.
  virtual bool Write(const uint8_t* data, size_t bytes) = 0;
  // How long the sound queued so far still plays, in microseconds; -1 when the
  // server cannot tell.  A player polls it to learn when its track has ended,
  // so that a stop can still come while the last buffer plays.
  virtual int64_t PendingMicroseconds() = 0;
};

class PcmOutput {
 public:
  virtual ~PcmOutput() = default;
  // A stream in the given format, or null when there is no sound server to play
  // it (none running, or it refuses the format).
  virtual std::unique_ptr<PcmStream> Open(const PcmSpec& spec) = 0;
};

}  // namespace pavonix::x11
