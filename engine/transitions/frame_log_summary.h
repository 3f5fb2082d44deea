// A summary of a frame log (frame_log.h), per effect: how evenly its frames
// followed each other, and which came late.
//
// Intervals: every frame's interval_us counts, except the show's first frame and
// the first frame of each transition (those follow the pause between slides and
// the loading of a slide, not a frame).
//
// Late: a frame whose interval exceeds the effect's own pause before it by more
// than 1.5 refresh intervals.  The effects without a pause should show a frame
// every refresh; those with one, a frame every pause plus the drawing.  The
// first pass of each show is not judged (the program's first touch of its
// memory, the window still settling), but its late frames are counted apart.
//
// Monitors: every figure is also given per monitor (the frame log's monitor
// column; a log without one is the primary's), each monitor's passes and late
// frames judged within its own shows.
//
// Motion: the frames of a slide's motion in the pause after its transition are
// summarised apart, every one judged against the refresh interval.
//
// Passes: a pass with frames 0 to 20 in order is complete.  The last pass of a
// show may be cut short by the show's end.  Any other pass with missing or
// disordered frames, and any pass number that never appears, is lost; a pass
// with a "failed" line is counted as failed.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/transitions/frame_log.h"

namespace pavonix {

struct FrameSummaryOptions {
  // The refresh interval to judge by; 0 takes each show's own from its "show" line.
  int64_t refreshUs = 0;
  // Late beyond this many refresh intervals (over the effect's own pause).
  double lateRefreshes = 1.5;
  // How many late frames to list (all are counted).
  size_t listLate = 20;
};

struct FrameStats {
  int32_t effect = 0;     // 0 for the row of all effects
  int32_t pauseMs = 0;    // the effect's own pause (the largest seen)
  int64_t transitions = 0;  // passes of the effect with all their frames
  int64_t frames = 0;     // frames whose interval counts
  int64_t p50Us = 0;
  int64_t p99Us = 0;
  int64_t maxUs = 0;
  int64_t late = 0;           // late frames outside the shows' first passes
  int64_t lateFirstPass = 0;  // late frames in a show's first pass (not judged)
  int64_t unjudged = 0;       // frames of a show without a refresh interval
};

struct LateFrame {
  int32_t monitor = 0;
  int32_t show = 0;  // counting from 1, in the order of the file
  int64_t pass = 0;
  int32_t effect = 0;
  int32_t frame = 0;
  int64_t intervalUs = 0;
  int32_t pauseMs = 0;
  bool firstPass = false;
};

// One monitor's share of the log.
struct MonitorSummary {
  int32_t monitor = 0;
  int64_t shows = 0;
  int32_t width = 0;  // of its last show
  int32_t height = 0;
  int64_t refreshUs = 0;
  int64_t framesRead = 0;
  int64_t passesBegun = 0;
  int64_t passesComplete = 0;
  int64_t passesCut = 0;
  int64_t passesLost = 0;
  int64_t passesFailed = 0;
  FrameStats frames;  // over all its effects (effect 0)
};

struct FrameSummary {
  std::vector<ShowRecord> shows;
  int64_t framesRead = 0;
  int64_t passesBegun = 0;    // distinct passes seen (frames or failed), over all shows
  int64_t passesComplete = 0;
  int64_t passesCut = 0;      // a show's last pass, cut short by its end
  int64_t passesLost = 0;     // disordered, short or never seen
  int64_t passesFailed = 0;
  std::vector<std::string> lostPasses;  // "show 1 pass 17: 12 frames", the first few
  std::vector<FrameStats> effects;  // by effect number
  FrameStats all;
  // The frames of the slides' motion in the pauses (effect 0 in the log):
  // transitions counts the pauses with motion, frames the intervals between
  // their frames; late is beyond 1.5 refresh intervals.  Not in effects, all
  // or the monitors' figures, and not part of any pass's transition.
  FrameStats motion;
  std::vector<MonitorSummary> monitors;  // by monitor number
  std::vector<LateFrame> lateFrames;  // the first options.listLate, in file order
  int64_t badLines = 0;
  int64_t firstBadLine = 0;  // its line number (from 1), 0 when none
};

FrameSummary SummariseFrameLog(std::istream& in, const FrameSummaryOptions& options = {});

// The nearest-rank percentile (q in 0..1] of values, which it sorts; 0 when empty.
int64_t Percentile(std::vector<int64_t>& values, double q);

}  // namespace pavonix
