#include "engine/x11/pulse_output.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace pavonix::x11 {
namespace {

// A fifth of a second queued at the server: enough to ride out a busy moment,
// short enough that a write never blocks for long and the end of a track is
// heard soon after its last write.
constexpr uint32_t kQueueMilliseconds = 200;

pa_sample_format_t PulseFormat(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return PA_SAMPLE_U8;
    case SampleFormat::S16LE:
      return PA_SAMPLE_S16LE;
    case SampleFormat::S24LE:
      return PA_SAMPLE_S24LE;
    case SampleFormat::S32LE:
      return PA_SAMPLE_S32LE;
    case SampleFormat::Float32LE:
      return PA_SAMPLE_FLOAT32LE;
  }
  return PA_SAMPLE_INVALID;
}

class PulseStream final : public PcmStream {
 public:
  explicit PulseStream(pa_simple* stream) : stream_(stream) {}
  ~PulseStream() override {
    int error = 0;
    // Dropped, not played out: the music stops at once.
    pa_simple_flush(stream_, &error);
    pa_simple_free(stream_);
  }
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  bool Write(const uint8_t* data, size_t bytes) override {
    int error = 0;
    return pa_simple_write(stream_, data, bytes, &error) == 0;
  }
  int64_t PendingMicroseconds() override {
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
    return latency == static_cast<pa_usec_t>(-1) ? -1 : static_cast<int64_t>(latency);
  }

 private:
  pa_simple* stream_;
};

}  // namespace

std::unique_ptr<PcmStream> PulseOutput::Open(const PcmSpec& spec) {
  pa_sample_spec sample{};
  sample.format = PulseFormat(spec.format);
  sample.rate = static_cast<uint32_t>(spec.rate);
  sample.channels = static_cast<uint8_t>(spec.channels);
  if (!pa_sample_spec_valid(&sample)) return nullptr;
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kQueueMilliseconds * 1000ull, &sample));
  buffer.prebuf = static_cast<uint32_t>(-1);
  buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "Pavonix", PA_STREAM_PLAYBACK, nullptr, "Slideshow music", &sample,
                                    nullptr, &buffer, &error);
  if (stream == nullptr) return nullptr;
  return std::make_unique<PulseStream>(stream);
}

}  // namespace pavonix::x11
