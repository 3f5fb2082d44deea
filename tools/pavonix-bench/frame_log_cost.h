// What the frame log costs the show: the slide thread over generated slides and
// every effect, without its pauses, run with the log off and on in turn.
#pragma once

#include <cstdint>

namespace pavonix::bench {

struct FrameLogCost {
  int32_t frames = 0;    // frames per run
  double offMsPerFrame = 0;  // medians over the runs
  double onMsPerFrame = 0;
  int32_t runs = 0;      // runs of each kind
  const char* clock = "";
  // The slide thread's calls of the log alone, per frame, timed over many
  // transitions: with a log that keeps nothing, and with none (the thread then
  // only tests a null pointer at each call).
  double hooksOnUs = 0;
  double hooksOffUs = 0;
};

// passes transitions per run, runs runs of each kind alternately.  Raises
// cli::UsageError when PAVONIX_FRAME_LOG is set (the runs "off" would log).
FrameLogCost MeasureFrameLogCost(int32_t width, int32_t height, int32_t passes, int32_t runs);

}  // namespace pavonix::bench
