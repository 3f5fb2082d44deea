// The resident memory of a show: the real slide thread, the real package
// operations and decoder over a package made of the given JPEG files, on a canvas
// of the given size, measured from the process's own counters (Linux).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavonix::bench {

struct ShowMemory {
  int32_t passes = 0;        // passes that reached the pause after their transition
  int32_t slidesShown = 0;   // slides decoded
  int32_t slidesFailed = 0;  // slides the package operations refused
  int32_t pictureWidth = 0;  // the largest picture among the files
  int32_t pictureHeight = 0;
  int64_t frameBytes = 0;    // one 24-bit canvas frame
  int64_t pictureBytes = 0;  // the largest picture as a 24-bit bitmap
  int64_t beforeKb = 0;      // resident before the show began
  int64_t peakKb = 0;        // the highest resident size during the show (VmHWM)
  int64_t pauseMaxKb = 0;    // the highest resident size seen in the pauses between slides
  int64_t pauseLastKb = 0;   // resident in the last pause
};

// Writes a package of the files (sequential order, an interval of one second that
// the measurement does not wait for) into a temporary folder, runs the show until
// passes slides have been shown and removes the package again.  Raises
// cli::ToolError naming the file when one cannot be read, and when the system keeps
// no resident-memory counters.
ShowMemory MeasureShowMemory(const std::vector<std::string>& jpegs, int32_t width, int32_t height, int32_t passes);

}  // namespace pavonix::bench
