// The cost of putting a frame on the screen: the show's presenter (the changed
// part converted into its 32-bit DIB section, then BitBlt to the window) for a
// whole frame, next to drawing a 24-bit frame straight to the window, which the
// presenter avoids.  Windows only: it needs a window on a screen of that size.
#pragma once

#include <cstdint>

namespace pavonix::bench {

struct PresentTiming {
  double convertMs = 0;   // the whole frame from the canvas into the DIB section
  double blitMs = 0;      // the DIB section to the window
  double presentMs = 0;   // the presenter's Present of a whole frame (both), unpaced
  double direct24Ms = 0;  // SetDIBitsToDevice of the 24-bit canvas
};

// Medians of reps rounds, each of several frames.  Raises cli::UsageError where
// there is no window system (the native build).
PresentTiming MeasurePresent(int32_t width, int32_t height, int reps);

}  // namespace pavonix::bench
