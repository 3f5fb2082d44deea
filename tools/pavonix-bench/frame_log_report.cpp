/*
 * Reads a frame log and has SummariseFrameLog reduce it to a FrameSummary, then prints that
 * summary either as aligned text tables or as JSON. ReportFrameLog opens the file and turns a
 * refresh rate into an interval in microseconds. It rejects read errors and logs without shows
 * before choosing a printer. Both printers share Ms and EffectName and cover the same sections:
 * per effect, all frames, motion in the pauses, per monitor, and the listed late frames. The text
 * form also states in words how late frames were judged.
 */
#include "tools/pavonix-bench/frame_log_report.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <set>

#include "engine/transitions/effects.h"
#include "engine/transitions/frame_log_summary.h"
#include "paths/utf8_names.h"
#include "tools/common/cli.h"
#include "tools/common/text_escape.h"

namespace pavonix::bench {
namespace {

// Microseconds to milliseconds, e.g. 16666 gives 16.666.
double Ms(int64_t us) { return static_cast<double>(us) / 1000.0; }

std::string EffectName(int32_t number) {
  const EffectInfo* info = FindEffect(number);
  // An unknown number and a known effect with an empty name get different labels.
  if (info == nullptr) return "(no such effect)";
  return info->name.empty() ? "(the new slide whole)" : std::string(info->name);
}

// How the late frames were judged, in words.
std::string Judged(const FrameSummary& s, int64_t givenUs, double refreshes) {
  // An interval given on the command line wins. The threshold shown is the interval times
  // refreshes, e.g. 16.666 ms times 2 gives 33.332 ms.
  if (givenUs > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "refresh interval %.3f ms (given): late beyond the effect's pause by %.3f ms",
                  Ms(givenUs), Ms(givenUs) * refreshes);
    return text;
  }
  // The distinct refresh intervals the shows recorded; several shows with the same interval count
  // once.
  std::set<int64_t> recorded;
  for (const ShowRecord& show : s.shows) recorded.insert(show.refreshUs);
  // All shows agree on one positive interval, so that single value can be reported.
  if (recorded.size() == 1 && *recorded.begin() > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "refresh interval %.3f ms (from the log): late beyond the effect's pause by %.3f ms",
                  Ms(*recorded.begin()), Ms(*recorded.begin()) * refreshes);
    return text;
  }
  // Every show recorded 0, so there is no interval to judge against.
  if (recorded.count(0) && recorded.size() == 1) return "no refresh interval in the log: late frames not judged (give --refresh-hz)";
  // The shows recorded differing intervals, possibly mixing 0 with positive values.
  return "each show's own refresh interval from the log";
}

void PrintText(const std::string& path, const FrameSummary& s, int64_t givenUs, double refreshes) {
  std::printf("frame log %s: %zu show(s)", path.c_str(), s.shows.size());
  // The std::set prints each distinct size once, in string order.
  std::set<std::string> sizes;
  for (const ShowRecord& show : s.shows) sizes.insert(std::to_string(show.width) + "x" + std::to_string(show.height));
  // " at " goes before the first size and ", " before each later one.
  const char* sep = " at ";
  for (const std::string& size : sizes) {
    std::printf("%s%s", sep, size.c_str());
    sep = ", ";
  }
  std::printf("\n%s; the first slide of each show is not judged\n", Judged(s, givenUs, refreshes).c_str());
  std::printf("passes: %" PRId64 " begun, %" PRId64 " complete, %" PRId64 " cut short by the end of a show, %" PRId64
              " failed, %" PRId64 " lost; %" PRId64 " frames\n",
              s.passesBegun, s.passesComplete, s.passesCut, s.passesFailed, s.passesLost, s.framesRead);
  for (const std::string& lost : s.lostPasses) std::printf("  lost: %s\n", lost.c_str());
  if (s.badLines > 0) {
    std::printf("unreadable lines: %" PRId64 " (the first is line %" PRId64 ")\n", s.badLines, s.firstBadLine);
  }
  // The header widths match the row format below, so the columns line up.
  std::printf("\n%4s  %-34s %5s %6s %7s %7s %7s %7s %5s %5s\n", "no", "effect", "pause", "passes", "frames", "p50 ms",
              "p99 ms", "max ms", "late", "first");
  // The same row format serves the per-effect rows, the "all" row and the motion row.
  const auto row = [](const char* number, const std::string& name, const FrameStats& t) {
    std::printf("%4s  %-34s %5" PRId32 " %6" PRId64 " %7" PRId64 " %7.2f %7.2f %7.2f %5" PRId64 " %5" PRId64 "\n",
                number, name.c_str(), t.pauseMs, t.transitions, t.frames, Ms(t.p50Us), Ms(t.p99Us), Ms(t.maxUs), t.late,
                t.lateFirstPass);
  };
  for (const FrameStats& t : s.effects) row(std::to_string(t.effect).c_str(), EffectName(t.effect), t);
  row("all", "", s.all);
  // The motion row appears only when the summary counted motion transitions.
  if (s.motion.transitions > 0) row("-", "motion in the pauses", s.motion);
  std::printf("(late: outside the first slide; first: late in a show's first slide)\n");
  std::printf("\n%7s  %-10s %5s %8s %8s %4s %5s %6s %7s %7s %7s %7s %5s %5s\n", "monitor", "size", "shows", "passes",
              "complete", "cut", "lost", "failed", "frames", "p50 ms", "p99 ms", "max ms", "late", "first");
  for (const MonitorSummary& m : s.monitors) {
    const std::string size = std::to_string(m.width) + "x" + std::to_string(m.height);
    std::printf("%7" PRId32 "  %-10s %5" PRId64 " %8" PRId64 " %8" PRId64 " %4" PRId64 " %5" PRId64 " %6" PRId64
                " %7" PRId64 " %7.2f %7.2f %7.2f %5" PRId64 " %5" PRId64 "\n",
                m.monitor, size.c_str(), m.shows, m.passesBegun, m.passesComplete, m.passesCut, m.passesLost,
                m.passesFailed, m.frames.frames, Ms(m.frames.p50Us), Ms(m.frames.p99Us), Ms(m.frames.maxUs),
                m.frames.late, m.frames.lateFirstPass);
  }
  std::printf("(monitor 0 is the primary)\n");
  if (!s.lateFrames.empty()) {
    // The count printed is the number of entries the summary holds.
    std::printf("\nlate frames (the first %zu):\n", s.lateFrames.size());
    for (const LateFrame& f : s.lateFrames) {
      std::printf("  monitor %" PRId32 " show %" PRId32 " pass %" PRId64 " effect %" PRId32 " frame %" PRId32
                  ": %.2f ms (pause %" PRId32 " ms)%s\n",
                  f.monitor, f.show, f.pass, f.effect, f.frame, Ms(f.intervalUs), f.pauseMs,
                  f.firstPass ? ", first slide" : "");
    }
  }
}

// Prints only the fields, without braces, so each caller wraps them in its own object.
void PrintStatsJson(const FrameStats& t) {
  std::printf("\"pause_ms\": %" PRId32 ", \"passes\": %" PRId64 ", \"frames\": %" PRId64
              ", \"p50_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f, \"late\": %" PRId64
              ", \"late_first_slide\": %" PRId64 ", \"unjudged\": %" PRId64,
              t.pauseMs, t.transitions, t.frames, Ms(t.p50Us), Ms(t.p99Us), Ms(t.maxUs), t.late, t.lateFirstPass,
              t.unjudged);
}

// The JSON is written field by field with printf. Strings go through JsonString; numbers are
// printed as they are.
void PrintJson(const std::string& path, const FrameSummary& s, int64_t givenUs, double refreshes) {
  std::printf("{\n  \"file\": %s,\n  \"shows\": [", JsonString(path).c_str());
  for (size_t i = 0; i < s.shows.size(); ++i) {
    // Every item but the first gets a leading separator, so no trailing comma appears.
    std::printf("%s{\"size\": \"%" PRId32 "x%" PRId32 "\", \"refresh_us\": %" PRId64 "}", i ? ", " : "",
                s.shows[i].width, s.shows[i].height, s.shows[i].refreshUs);
  }
  std::printf("],\n  \"refresh_us_given\": %" PRId64 ",\n  \"late_refreshes\": %.2f,\n", givenUs, refreshes);
  std::printf("  \"passes\": {\"begun\": %" PRId64 ", \"complete\": %" PRId64 ", \"cut\": %" PRId64
              ", \"failed\": %" PRId64 ", \"lost\": %" PRId64 "},\n",
              s.passesBegun, s.passesComplete, s.passesCut, s.passesFailed, s.passesLost);
  std::printf("  \"lost_passes\": [");
  for (size_t i = 0; i < s.lostPasses.size(); ++i) std::printf("%s%s", i ? ", " : "", JsonString(s.lostPasses[i]).c_str());
  std::printf("],\n  \"frames\": %" PRId64 ",\n  \"bad_lines\": %" PRId64 ",\n  \"effects\": [", s.framesRead,
              s.badLines);
  for (size_t i = 0; i < s.effects.size(); ++i) {
    const FrameStats& t = s.effects[i];
    // Later entries start with a comma, and each entry goes on its own line.
    std::printf("%s\n    {\"number\": %" PRId32 ", \"name\": %s, ", i ? "," : "", t.effect,
                JsonString(EffectName(t.effect)).c_str());
    PrintStatsJson(t);
    std::printf("}");
  }
  std::printf("\n  ],\n  \"all\": {");
  PrintStatsJson(s.all);
  std::printf("},\n  \"motion\": {");
  // Unlike the text form, the JSON always holds the motion object, even with no motion
  // transitions.
  PrintStatsJson(s.motion);
  std::printf("},\n  \"monitors\": [");
  for (size_t i = 0; i < s.monitors.size(); ++i) {
    const MonitorSummary& m = s.monitors[i];
    std::printf("%s\n    {\"monitor\": %" PRId32 ", \"size\": \"%" PRId32 "x%" PRId32 "\", \"shows\": %" PRId64
                ", \"passes\": {\"begun\": %" PRId64 ", \"complete\": %" PRId64 ", \"cut\": %" PRId64
                ", \"failed\": %" PRId64 ", \"lost\": %" PRId64 "}, \"frames_read\": %" PRId64 ", \"intervals\": {",
                i ? "," : "", m.monitor, m.width, m.height, m.shows, m.passesBegun, m.passesComplete, m.passesCut,
                m.passesFailed, m.passesLost, m.framesRead);
    PrintStatsJson(m.frames);
    std::printf("}}");
  }
  // With no monitors, the bracket closes on the same line and gives "[]".
  std::printf("%s],\n  \"late_frames\": [", s.monitors.empty() ? "" : "\n  ");
  for (size_t i = 0; i < s.lateFrames.size(); ++i) {
    const LateFrame& f = s.lateFrames[i];
    std::printf("%s\n    {\"monitor\": %" PRId32 ", \"show\": %" PRId32 ", \"pass\": %" PRId64 ", \"effect\": %" PRId32 ", \"frame\": %" PRId32
                ", \"interval_ms\": %.3f, \"pause_ms\": %" PRId32 ", \"first_slide\": %s}",
                i ? "," : "", f.monitor, f.show, f.pass, f.effect, f.frame, Ms(f.intervalUs), f.pauseMs,
                f.firstPass ? "true" : "false");
  }
  // The same rule holds for the late frames: an empty list prints as "[]".
  std::printf("%s]\n}\n", s.lateFrames.empty() ? "" : "\n  ");
}

}  // namespace

void ReportFrameLog(const std::string& path, int32_t refreshHz, bool json) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) throw cli::ToolError(path + ": cannot open the file");
  FrameSummaryOptions options;
  // Integer division, so 60 Hz gives 16666 µs. Zero or a negative rate gives 0, which leaves the
  // judging to each show's recorded interval.
  options.refreshUs = refreshHz > 0 ? 1000000 / refreshHz : 0;
  const FrameSummary s = SummariseFrameLog(in, options);
  // bad() catches a read error; reaching the end of the file is not one.
  if (in.bad()) throw cli::ToolError(path + ": cannot read the file");
  // A log without any show line has nothing to judge.
  if (s.shows.empty()) throw cli::ToolError(path + ": not a frame log (no \"show\" line)");
  if (json) {
    PrintJson(path, s, options.refreshUs, options.lateRefreshes);
  } else {
    PrintText(path, s, options.refreshUs, options.lateRefreshes);
  }
}

}  // namespace pavonix::bench
