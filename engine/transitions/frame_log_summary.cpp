#include "engine/transitions/frame_log_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pavonix {
namespace {

constexpr int32_t kFramesPerTransition = 21;
constexpr size_t kListedLostPasses = 20;

struct PassState {
  int32_t effect = 0;
  int32_t frames = 0;
  bool ordered = true;
  bool failed = false;
};

// One show's passes, judged when the show's lines end.
struct ShowPasses {
  int32_t show = 0;
  std::map<int64_t, PassState> passes;
  int64_t endPass = 0;  // from its "end" line; 0 without one
  int64_t firstShown = 0;  // the first pass with a frame: the show's first slide
};

class Summariser {
 public:
  Summariser(const FrameSummaryOptions& options) : options_(options) {}

  void Line(std::string_view text) {
    ++lineNumber_;
    const FrameLogLine line = ParseFrameLogLine(text);
    switch (line.kind) {
      case FrameLogLine::Blank:
      case FrameLogLine::Comment:
        break;
      case FrameLogLine::Unknown:
        if (summary_.badLines++ == 0) summary_.firstBadLine = lineNumber_;
        break;
      case FrameLogLine::Show:
        CloseShow();
        summary_.shows.push_back(line.show);
        current_.show = static_cast<int32_t>(summary_.shows.size());
        break;
      case FrameLogLine::Frame:
        Frame(line.frame);
        break;
      case FrameLogLine::Failed:
        current_.passes[line.failed.pass].failed = true;
        break;
      case FrameLogLine::End:
        current_.endPass = line.end.pass;
        break;
    }
  }

  FrameSummary Finish() {
    CloseShow();
    for (auto& [effect, intervals] : intervals_) {
      FrameStats& stats = Stats(effect);
      Fill(stats, intervals);
      allIntervals_.insert(allIntervals_.end(), intervals.begin(), intervals.end());
    }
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
    return std::move(summary_);
  }

 private:
  FrameStats& Stats(int32_t effect) {
    FrameStats& stats = stats_[effect];
    stats.effect = effect;
    return stats;
  }

  static void Fill(FrameStats& stats, std::vector<int64_t>& intervals) {
    stats.frames = static_cast<int64_t>(intervals.size());
    stats.p50Us = Percentile(intervals, 0.50);
    stats.p99Us = Percentile(intervals, 0.99);
    stats.maxUs = intervals.empty() ? 0 : intervals.back();  // sorted by Percentile
  }

  void Frame(const FrameRecord& f) {
    ++summary_.framesRead;
    if (current_.firstShown == 0) current_.firstShown = f.pass;
    PassState& pass = current_.passes[f.pass];
    if (pass.frames == 0) pass.effect = f.effect;
    if (f.frame != pass.frames || f.effect != pass.effect) pass.ordered = false;
    ++pass.frames;

    FrameStats& stats = Stats(f.effect);
    stats.pauseMs = std::max(stats.pauseMs, f.pauseMs);
    if (f.after != FrameAfter::Pause && f.after != FrameAfter::Frame) return;
    intervals_[f.effect].push_back(f.intervalUs);

    const int64_t refreshUs = options_.refreshUs > 0 ? options_.refreshUs
                              : current_.show > 0    ? summary_.shows.back().refreshUs
                                                     : 0;
    if (refreshUs <= 0) {
      ++stats.unjudged;
      return;
    }
    const double beyondPause = static_cast<double>(f.intervalUs) - 1000.0 * f.pauseMs;
    if (beyondPause <= options_.lateRefreshes * static_cast<double>(refreshUs)) return;
    const bool firstPass = f.pass == current_.firstShown;
    ++(firstPass ? stats.lateFirstPass : stats.late);
    if (summary_.lateFrames.size() < options_.listLate) {
      summary_.lateFrames.push_back({current_.show, f.pass, f.effect, f.frame, f.intervalUs, f.pauseMs, firstPass});
    }
  }

  // Judges the passes of the show whose lines have ended.
  void CloseShow() {
    if (current_.passes.empty()) {
      current_ = ShowPasses{};
      return;
    }
    const int64_t last = std::max(current_.passes.rbegin()->first, current_.endPass);
    const int64_t first = std::min<int64_t>(current_.passes.begin()->first, 1);
    for (int64_t n = first; n <= last; ++n) {
      const auto it = current_.passes.find(n);
      if (it == current_.passes.end()) {
        // A pass that left no line: it showed nothing and did not say why.  The
        // pass an "end" line names may have stopped before its first frame.
        if (n == current_.endPass) continue;
        Lost(n, "no line");
        continue;
      }
      const PassState& pass = it->second;
      ++summary_.passesBegun;
      if (pass.failed) {
        ++summary_.passesFailed;
        if (pass.frames == 0) continue;
      }
      if (pass.ordered && pass.frames == kFramesPerTransition) {
        ++summary_.passesComplete;
        ++Stats(pass.effect).transitions;
      } else if (pass.ordered && n == last && pass.frames < kFramesPerTransition) {
        ++summary_.passesCut;
      } else {
        Lost(n, std::to_string(pass.frames) + (pass.ordered ? " frames" : " frames out of order"));
      }
    }
    current_ = ShowPasses{};
  }

  void Lost(int64_t pass, const std::string& why) {
    ++summary_.passesLost;
    if (summary_.lostPasses.size() < kListedLostPasses) {
      summary_.lostPasses.push_back("show " + std::to_string(current_.show) + " pass " + std::to_string(pass) + ": " +
                                    why);
    }
  }

  const FrameSummaryOptions& options_;
  FrameSummary summary_;
  ShowPasses current_;
  std::map<int32_t, FrameStats> stats_;
  std::map<int32_t, std::vector<int64_t>> intervals_;
  std::vector<int64_t> allIntervals_;
  int64_t lineNumber_ = 0;
};

}  // namespace

int64_t Percentile(std::vector<int64_t>& values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(q * static_cast<double>(values.size()));
  const size_t index = rank < 1 ? 0 : std::min(values.size(), static_cast<size_t>(rank)) - 1;
  return values[index];
}

FrameSummary SummariseFrameLog(std::istream& in, const FrameSummaryOptions& options) {
  Summariser summariser(options);
  std::string line;
  while (std::getline(in, line)) summariser.Line(line);
  return summariser.Finish();
}

}  // namespace pavonix
