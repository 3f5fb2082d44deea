/*
 * Plays 16-bit PCM through the wave mapper with a fixed set of buffers whose completion the device
 * signals on the given event. Open sizes each buffer to bufferMilliseconds of sound. The caller
 * takes an index from FreeBuffer, fills that buffer and passes the byte count to Queue, and asks
 * Idle whether everything queued has played. A buffer stays queued from a successful prepare until
 * Reclaim unprepares it, either once the device has marked it done or when Close resets the
 * device.
 */
#include "engine/windows/wave_out_win32.h"

namespace pavonix {

bool WaveOutput::Open(const PcmFormat& format, HANDLE event, int bufferCount, int bufferMilliseconds) {
  // Reopening always starts from a closed device with no buffers.
  Close();
  if (format.sampleRate <= 0 || format.channels <= 0 || bufferCount <= 0) return false;
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = static_cast<WORD>(format.channels);
  wave.nSamplesPerSec = static_cast<DWORD>(format.sampleRate);
  wave.wBitsPerSample = 16;
  wave.nBlockAlign = static_cast<WORD>(format.FrameBytes());
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  if (waveOutOpen(&device_, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT) !=
      MMSYSERR_NOERROR) {
    device_ = nullptr;
    return false;
  }
  // 44100 Hz and 100 ms give 4410 frames, 17640 bytes at a block align of 4; a time too short for
  // one frame still gets one frame.
  const size_t frames = static_cast<size_t>(format.sampleRate) * bufferMilliseconds / 1000;
  capacity_ = (frames > 0 ? frames : 1) * wave.nBlockAlign;
  buffers_.resize(bufferCount);
  for (Buffer& buffer : buffers_) buffer.data.resize(capacity_);
  return true;
}

void WaveOutput::Close() {
  if (device_) {
    // Reset hands every queued buffer back at once; only then may they go.
    waveOutReset(device_);
    for (Buffer& buffer : buffers_) Reclaim(buffer);
    waveOutClose(device_);
    device_ = nullptr;
  }
  buffers_.clear();
  capacity_ = 0;
}

void WaveOutput::Reclaim(Buffer& buffer) {
  if (!buffer.queued) return;
  waveOutUnprepareHeader(device_, &buffer.header, sizeof(buffer.header));
  buffer.queued = false;
}

int WaveOutput::FreeBuffer() {
  for (size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& buffer = buffers_[i];
    // Finished buffers are unprepared only here, and the lowest free index is returned.
    if (buffer.queued && (buffer.header.dwFlags & WHDR_DONE)) Reclaim(buffer);
    if (!buffer.queued) return static_cast<int>(i);
  }
  return -1;
}

bool WaveOutput::Queue(int index, size_t bytes) {
  Buffer& buffer = buffers_[index];
  // The header is cleared each time, so the WHDR_DONE left from the last play does not make the
  // buffer look finished.
  buffer.header = WAVEHDR{};
  buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data.data());
  buffer.header.dwBufferLength = static_cast<DWORD>(bytes);
  if (waveOutPrepareHeader(device_, &buffer.header, sizeof(buffer.header)) != MMSYSERR_NOERROR) return false;
  buffer.queued = true;
  if (waveOutWrite(device_, &buffer.header, sizeof(buffer.header)) != MMSYSERR_NOERROR) {
    // A write that fails is unprepared at once, which leaves the buffer free again.
    Reclaim(buffer);
    return false;
  }
  return true;
}

bool WaveOutput::Idle() {
  for (Buffer& buffer : buffers_) {
    // With no buffers, or none queued, the output counts as idle.
    if (buffer.queued && !(buffer.header.dwFlags & WHDR_DONE)) return false;
  }
  return true;
}

}  // namespace pavonix
