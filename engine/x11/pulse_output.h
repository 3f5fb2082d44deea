// The sound server: PulseAudio through its simple API, which PipeWire serves too
// (pipewire-pulse).  Each stream is one connection of its own, made when a track
// starts, so a server that was not there when the show began can still play the
// next track.
#pragma once

#include "engine/x11/pcm_output.h"

namespace pavonix::x11 {

class PulseOutput final : public PcmOutput {
 public:
  std::unique_ptr<PcmStream> Open(const PcmSpec& spec) override;
};

}  // namespace pavonix::x11
