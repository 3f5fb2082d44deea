/*
 * Reads a frame log line by line and builds a FrameSummary covering effects, monitors, motion
 * frames and passes. Summariser keeps one open show per monitor in current_. A new "show" line
 * closes that monitor's previous show, and Finish closes the rest; closing judges every pass
 * number in the show's range. Frame intervals are only collected while reading. Finish then sorts
 * them into percentiles, so it must run once, after the last line.
 */
#include "engine/transitions/frame_log_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pavonix {
namespace {

// A complete pass has exactly this many frames, numbered 0 to 20 in order.
constexpr int32_t kFramesPerTransition = 21;
// Caps only the text list; passesLost still counts every lost pass.
constexpr size_t kListedLostPasses = 20;

// ordered stays true only while each frame's number equals the frames seen before it and its
// effect matches the first one's: frames 0, 1, 3 clear it at the 3.
struct PassState {
  int32_t effect = 0;
  int32_t frames = 0;
  bool ordered = true;
  bool failed = false;
};

// One show's passes on one monitor, judged when the show's lines end.
struct ShowPasses {
  int32_t show = 0;
  int32_t monitor = 0;
  int64_t refreshUs = 0;
  // Ordered by pass number, so CloseShow takes the range from begin and rbegin.
  std::map<int64_t, PassState> passes;
  int64_t endPass = 0;  // from its "end" line; 0 without one
  int64_t firstShown = 0;  // the first pass with a frame: the show's first slide
};

class Summariser {
 public:
  // Keeps a reference, so the options must outlive the Summariser.
  Summariser(const FrameSummaryOptions& options) : options_(options) {}

  void Line(std::string_view text) {
    // Blank and comment lines are counted too, so firstBadLine matches the file's 1-based line
    // numbers.
    ++lineNumber_;
    const FrameLogLine line = ParseFrameLogLine(text);
    switch (line.kind) {
      case FrameLogLine::Blank:
      case FrameLogLine::Comment:
        break;
      case FrameLogLine::Unknown:
        // The post-increment records a line number only for the first unknown line.
        if (summary_.badLines++ == 0) summary_.firstBadLine = lineNumber_;
        break;
      case FrameLogLine::Show: {
        const int32_t m = line.show.monitor;
        // The monitor's previous show is judged before its entry is reused for the new one.
        CloseShow(m);
        summary_.shows.push_back(line.show);
        ShowPasses& show = current_[m];
        // Shows are numbered from 1 across all monitors, in file order.
        show.show = static_cast<int32_t>(summary_.shows.size());
        show.monitor = m;
        show.refreshUs = line.show.refreshUs;
        MonitorSummary& monitor = Monitor(m);
        ++monitor.shows;
        monitor.width = line.show.width;
        monitor.height = line.show.height;
        monitor.refreshUs = line.show.refreshUs;
        break;
      }
      case FrameLogLine::Frame:
        Frame(line.frame);
        break;
      case FrameLogLine::Failed:
        // Current creates the show and pass if absent, so a "failed" line alone still makes the
        // pass begun.
        Current(line.failed.monitor).passes[line.failed.pass].failed = true;
        break;
      case FrameLogLine::End:
        Current(line.end.monitor).endPass = line.end.pass;
        break;
    }
  }

  FrameSummary Finish() {
    std::vector<int32_t> open;
    // Keys are copied first because CloseShow erases from current_.
    for (const auto& [m, show] : current_) open.push_back(m);
    for (const int32_t m : open) CloseShow(m);
    for (auto& [effect, intervals] : intervals_) {
      FrameStats& stats = Stats(effect);
      Fill(stats, intervals);
      allIntervals_.insert(allIntervals_.end(), intervals.begin(), intervals.end());
    }
    // Counts add up across effects and pauseMs takes the largest. Frames and percentiles come from
    // the pooled intervals, not from the per-effect figures.
    for (const auto& [effect, stats] : stats_) {
      summary_.effects.push_back(stats);
      FrameStats& all = summary_.all;
      all.transitions += stats.transitions;
      all.late += stats.late;
      all.lateFirstPass += stats.lateFirstPass;
      all.unjudged += stats.unjudged;
      all.pauseMs = std::max(all.pauseMs, stats.pauseMs);
    }
    Fill(summary_.all, allIntervals_);
    Fill(summary_.motion, motionIntervals_);
    // Frames after the transition's pause count as frames but are not in the motion percentiles.
    summary_.motion.frames += motionAfterPause_;
    for (auto& [m, monitor] : monitors_) {
      Fill(monitor.frames, monitorIntervals_[m]);
      summary_.monitors.push_back(monitor);
    }
    // summary_ is moved out; the Summariser holds nothing useful after this.
    return std::move(summary_);
  }

 private:
  FrameStats& Stats(int32_t effect) {
    FrameStats& stats = stats_[effect];
    stats.effect = effect;
    return stats;
  }

  MonitorSummary& Monitor(int32_t m) {
    MonitorSummary& monitor = monitors_[m];
    monitor.monitor = m;
    return monitor;
  }

  ShowPasses& Current(int32_t m) {
    ShowPasses& show = current_[m];
    show.monitor = m;
    return show;
  }

  // Percentile sorts the vector in place, so its last element is the maximum.
  static void Fill(FrameStats& stats, std::vector<int64_t>& intervals) {
    stats.frames = static_cast<int64_t>(intervals.size());
    stats.p50Us = Percentile(intervals, 0.50);
    stats.p99Us = Percentile(intervals, 0.99);
    stats.maxUs = intervals.empty() ? 0 : intervals.back();  // sorted by Percentile
  }

  void Frame(const FrameRecord& f) {
    ++summary_.framesRead;
    ShowPasses& show = Current(f.monitor);
    MonitorSummary& monitor = Monitor(f.monitor);
    ++monitor.framesRead;
    if (show.firstShown == 0) show.firstShown = f.pass;
    if (f.effect == kMotionEffect) {
      MotionFrame(f, show);
      return;
    }
    PassState& pass = show.passes[f.pass];
    // The first frame fixes the pass's effect; a later frame of another effect marks the pass
    // disordered.
    if (pass.frames == 0) pass.effect = f.effect;
    if (f.frame != pass.frames || f.effect != pass.effect) pass.ordered = false;
    ++pass.frames;

    FrameStats& stats = Stats(f.effect);
    stats.pauseMs = std::max(stats.pauseMs, f.pauseMs);
    monitor.frames.pauseMs = std::max(monitor.frames.pauseMs, f.pauseMs);
    // Frames after anything but a pause or a frame count towards their pass but give no interval
    // and are not judged.
    if (f.after != FrameAfter::Pause && f.after != FrameAfter::Frame) return;
    intervals_[f.effect].push_back(f.intervalUs);
    monitorIntervals_[f.monitor].push_back(f.intervalUs);

    // A positive refreshUs in the options overrides each show's own.
    const int64_t refreshUs = options_.refreshUs > 0 ? options_.refreshUs : show.refreshUs;
    if (refreshUs <= 0) {
      ++stats.unjudged;
      ++monitor.frames.unjudged;
      return;
    }
    // With refresh 16667 us, lateRefreshes 1.5 and a 20 ms pause, the limit is 25000 us. An
    // interval of 40000 gives 20000, which is on time; 50000 gives 30000, which is late.
    const double beyondPause = static_cast<double>(f.intervalUs) - 1000.0 * f.pauseMs;
    if (beyondPause <= options_.lateRefreshes * static_cast<double>(refreshUs)) return;
    const bool firstPass = f.pass == show.firstShown;
    ++(firstPass ? stats.lateFirstPass : stats.late);
    ++(firstPass ? monitor.frames.lateFirstPass : monitor.frames.late);
    // The listing stops at listLate entries, but counting goes on.
    if (summary_.lateFrames.size() < options_.listLate) {
      summary_.lateFrames.push_back(
          {f.monitor, show.show, f.pass, f.effect, f.frame, f.intervalUs, f.pauseMs, firstPass});
    }
  }

  // A frame of the motion in a pause: judged by the refresh alone, apart from
  // the transitions and their passes.
  void MotionFrame(const FrameRecord& f, const ShowPasses& show) {
    FrameStats& stats = summary_.motion;
    // A new motion run starts whenever the pass or monitor differs from the previous motion
    // frame's.
    if (f.pass != lastMotionPass_ || f.monitor != lastMotionMonitor_) ++stats.transitions;
    lastMotionPass_ = f.pass;
    lastMotionMonitor_ = f.monitor;
    if (f.after != FrameAfter::Frame && f.after != FrameAfter::Pause) return;
    // The first frame follows the transition's own pause after its last frame:
    // judged beyond that pause, as a transition's frames are, and counted; the
    // percentiles are those of the drift's own intervals, frame to frame.
    if (f.after == FrameAfter::Frame) {
      motionIntervals_.push_back(f.intervalUs);
    } else {
      ++motionAfterPause_;
    }
    const int64_t refreshUs = options_.refreshUs > 0 ? options_.refreshUs : show.refreshUs;
    if (refreshUs <= 0) {
      ++stats.unjudged;
      return;
    }
    const double beyondPause = static_cast<double>(f.intervalUs) - 1000.0 * f.pauseMs;
    if (beyondPause <= options_.lateRefreshes * static_cast<double>(refreshUs)) return;
    // Motion frames add to summary_.motion only, never to the monitor's figures.
    const bool firstPass = f.pass == show.firstShown;
    ++(firstPass ? stats.lateFirstPass : stats.late);
    if (summary_.lateFrames.size() < options_.listLate) {
      summary_.lateFrames.push_back(
          {f.monitor, show.show, f.pass, f.effect, f.frame, f.intervalUs, f.pauseMs, firstPass});
    }
  }

  // Judges the passes of the monitor's show whose lines have ended.
  void CloseShow(int32_t m) {
    const auto found = current_.find(m);
    if (found == current_.end()) return;
    ShowPasses& show = found->second;
    // A show with no non-motion frame and no "failed" line is dropped without judging any pass.
    if (show.passes.empty()) {
      current_.erase(found);
      return;
    }
    MonitorSummary& monitor = Monitor(m);
    // The range reaches the "end" line's pass, so passes missing before it are lost.
    const int64_t last = std::max(show.passes.rbegin()->first, show.endPass);
    // Starts at 1 unless pass 0 appeared. With passes {3, 4} and endPass 5: passes 1 and 2 are
    // lost as "no line", and 5 is skipped.
    const int64_t first = std::min<int64_t>(show.passes.begin()->first, 1);
    for (int64_t n = first; n <= last; ++n) {
      const auto it = show.passes.find(n);
      if (it == show.passes.end()) {
        // A pass that left no line: it showed nothing and did not say why.  The
        // pass an "end" line names may have stopped before its first frame.
        if (n == show.endPass) continue;
        Lost(show, n, "no line");
        continue;
      }
      const PassState& pass = it->second;
      ++summary_.passesBegun;
      ++monitor.passesBegun;
      if (pass.failed) {
        ++summary_.passesFailed;
        ++monitor.passesFailed;
        // A failed pass with no frames is not judged further; one with frames is also judged as
        // complete, cut or lost.
        if (pass.frames == 0) continue;
      }
      if (pass.ordered && pass.frames == kFramesPerTransition) {
        ++summary_.passesComplete;
        ++monitor.passesComplete;
        ++Stats(pass.effect).transitions;
        ++monitor.frames.transitions;
      } else if (pass.ordered && n == last && pass.frames < kFramesPerTransition) {
        ++summary_.passesCut;
        ++monitor.passesCut;
      } else {
        // Ordered passes with more than 21 frames land here too, e.g. "22 frames".
        Lost(show, n, std::to_string(pass.frames) + (pass.ordered ? " frames" : " frames out of order"));
      }
    }
    current_.erase(found);
  }

  void Lost(const ShowPasses& show, int64_t pass, const std::string& why) {
    ++summary_.passesLost;
    ++Monitor(show.monitor).passesLost;
    if (summary_.lostPasses.size() < kListedLostPasses) {
      std::string where = "show " + std::to_string(show.show);
      // Monitor 0 is left out, giving "show 1 pass 17: 12 frames".
      if (show.monitor != 0) where += " (monitor " + std::to_string(show.monitor) + ")";
      summary_.lostPasses.push_back(where + " pass " + std::to_string(pass) + ": " + why);
    }
  }

  const FrameSummaryOptions& options_;
  FrameSummary summary_;
  // One open show per monitor, keyed by monitor number.
  std::map<int32_t, ShowPasses> current_;
  std::map<int32_t, FrameStats> stats_;
  // Raw per-effect intervals, sorted only in Finish.
  std::map<int32_t, std::vector<int64_t>> intervals_;
  std::map<int32_t, MonitorSummary> monitors_;
  std::map<int32_t, std::vector<int64_t>> monitorIntervals_;
  std::vector<int64_t> allIntervals_;
  std::vector<int64_t> motionIntervals_;
  // Motion frames after the transition's own pause (not in the intervals).
  int64_t motionAfterPause_ = 0;
  // -1 marks that no motion frame has been seen yet.
  int64_t lastMotionPass_ = -1;
  int32_t lastMotionMonitor_ = -1;
  int64_t lineNumber_ = 0;
};

}  // namespace

// Nearest rank, rank = ceil(q × n). With n = 10, q = 0.5 gives index 4 and q = 0.99 gives index 9,
// the maximum. q = 0 falls back to index 0.
int64_t Percentile(std::vector<int64_t>& values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(q * static_cast<double>(values.size()));
  const size_t index = rank < 1 ? 0 : std::min(values.size(), static_cast<size_t>(rank)) - 1;
  return values[index];
}

// Each line goes to Line in file order; Finish then closes the shows still open and builds the
// figures.
FrameSummary SummariseFrameLog(std::istream& in, const FrameSummaryOptions& options) {
  Summariser summariser(options);
  std::string line;
  while (std::getline(in, line)) summariser.Line(line);
  return summariser.Finish();
}

}  // namespace pavonix
