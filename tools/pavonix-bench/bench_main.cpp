// pavonix-bench: how long each effect takes to draw a frame, next to the least a
// frame can cost (one copy of the whole frame), and how long a slide takes to
// decode and compose next to libjpeg's bare decode.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/transitions/effects.h"
#include "tools/common/cli.h"
#include "tools/common/text_escape.h"
#include "tools/pavonix-bench/effect_timing.h"
#include "tools/pavonix-bench/frame_log_cost.h"
#include "tools/pavonix-bench/frame_log_report.h"
#include "tools/pavonix-bench/jpeg_timing.h"
#include "tools/pavonix-bench/motion_timing.h"
#include "tools/pavonix-bench/picture_timing.h"
#include "tools/pavonix-bench/present_timing.h"
#include "tools/pavonix-bench/show_memory.h"
#include "tools/pavonix-bench/stopwatch.h"

namespace pavonix::bench {
namespace {

constexpr const char* kUsage =
    "Usage: pavonix-bench [--size WxH] [--effects LIST] [--reps N] [--jpeg FILE] [--json]\n"
    "       pavonix-bench --show-memory [--size WxH] [--passes N] [--json] JPEG...\n"
    "       pavonix-bench --present [--size WxH] [--reps N] [--json]   (Windows)\n"
    "       pavonix-bench --frame-log FILE [--refresh-hz N] [--json]\n"
    "       pavonix-bench --frame-log-cost [--size WxH] [--passes N] [--reps N] [--json]\n"
    "       pavonix-bench --motion WxH [--reps N] [--json]\n"
    "       pavonix-bench --picture FILE [--reps N] [--json]\n"
    "\n"
    "Times every frame of each effect's transition (building its region or\n"
    "rectangles and drawing, without the pauses) on a canvas of the given size,\n"
    "and prints the median time per frame and its ratio to one memcpy of the\n"
    "whole 24-bit frame, measured in the same run.  Times are the measuring\n"
    "thread's CPU time where the system keeps it finely (Linux), so that other\n"
    "programs sharing the processor do not count; the wall clock elsewhere.\n"
    "\n"
    "  --size WxH     the canvas size (default 1920x1080)\n"
    "  --effects LIST effect numbers and ranges, for example 5,118,122,84 or\n"
    "                 1-57 (default: all, 1 to 126)\n"
    "  --reps N       transitions per effect (default 3); the median is taken\n"
    "                 over all their frames\n"
    "  --jpeg FILE    also time decoding FILE and composing it at the canvas size,\n"
    "                 as the slide thread does, against libjpeg's bare decode\n"
    "  --json         print JSON: size, clock, memcpy_ms, effects (number, name,\n"
    "                 ms_per_frame, ratio) and, with --jpeg, jpeg\n"
    "  --help         this text\n"
    "  --version      the version of the tools\n"
    "\n"
    "With --show-memory it runs the slide show itself (the slide thread, the\n"
    "package operations and the decoder) over a package made of the JPEG files,\n"
    "on a canvas of the given size, without the pauses, and reports the process's\n"
    "resident memory (Linux): the peak during the show, the size in the pauses\n"
    "between slides, and the budget of three canvas frames, one picture of the\n"
    "largest size among the files and 30 MB.\n"
    "\n"
    "  --passes N     slides to show (default 8)\n"
    "\n"
    "With --present (pavonix-bench.exe only) it opens a window of the given size at\n"
    "the top left of the screen and times putting whole frames on it: the show's\n"
    "presenter (converting the frame into its 32-bit DIB section and copying that\n"
    "to the window), and, for comparison, a 24-bit frame drawn straight to the\n"
    "window; next to them the drawing of a cross-fade frame (effect 118).\n"
    "\n"
    "With --frame-log it summarises a frame log, which the show writes when the\n"
    "environment variable PAVONIX_FRAME_LOG names a file: per effect the p50 and\n"
    "p99 and the longest interval between frames, and the late frames, those that\n"
    "came more than 1.5 refresh intervals after the previous frame and its\n"
    "effect's own pause (the first slide of each show is counted apart); and the\n"
    "passes: complete, cut short by the show's end, failed, or lost.\n"
    "\n"
    "  --refresh-hz N the display's refresh rate to judge by (default: the\n"
    "                 refresh interval each show recorded)\n"
    "\n"
    "With --frame-log-cost it runs the slide show over generated slides and every\n"
    "effect, without its pauses, --reps times with the frame log off and as often\n"
    "with it on (writing a temporary file), in turn, and prints the median time\n"
    "per frame of each (the process's CPU time on Linux); then it times the slide\n"
    "thread's calls of the log alone, with a log and without one.\n"
    "\n"
    "With --motion it draws the slides' gentle motion in the pause (a slide of\n"
    "WxH drifting and zooming over five seconds at 60 frames a second, resampled\n"
    "bilinearly from the slide at rest) --reps times, and prints the median time\n"
    "per frame and its ratio to one memcpy of the whole 24-bit frame, measured in\n"
    "the same run, and how evenly the picture moves: its step a frame and the\n"
    "largest change of that step between frames, in pixels; and the same as the\n"
    "pixels show it, from a soft dot found by its centroid in every frame of one\n"
    "pause.  --json prints size, clock, frames, ms_per_frame, memcpy_ms, ratio,\n"
    "step_px, step_spread_px, marker_step_px and marker_jump_px.\n"
    "With --picture it times reading a picture file of any format (JPEG, PNG,\n"
    "HEIF, AVIF, WebP) as mpftool pack and the Maker take it in: decoding, its\n"
    "colours into sRGB and turning it upright; the median of --reps runs, wall\n"
    "clock (the decoders use threads of their own).\n"
    "\n"
    "Exit codes: 0 success, 1 a bad file, 2 bad usage.\n";

// Every field not set by Parse keeps the default given here. The mode flags and optionals choose
// which report RunBench runs. effects stays empty until Parse fills it.
struct Options {
  int32_t width = 1920;
  int32_t height = 1080;
  std::vector<int32_t> effects;
  int reps = 3;
  std::optional<std::string> jpeg;
  bool json = false;
  bool showMemory = false;
  bool present = false;
  std::optional<std::string> frameLog;
  bool frameLogCost = false;
  bool motion = false;
  std::optional<std::string> picture;
  // Zero means no rate was given. --refresh-hz is allowed only together with --frame-log.
  int32_t refreshHz = 0;
  // Used by --show-memory and --frame-log-cost.
  int32_t passes = 8;
  // Bare arguments; Parse accepts them only with --show-memory.
  std::vector<std::string> files;
};

// Splits the text at the first 'x' or 'X', and each side must lie in 1..16384. For example
// "1280x720" gives width 1280 and height 720, while "1280-720" is refused because it has no x.
// Both values are written straight into o, so a later --size or --motion replaces an earlier one.
void ParseSize(const std::string& text, Options& o) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw cli::UsageError("--size: '" + text + "' is not WxH, for example 1920x1080");
  o.width = static_cast<int32_t>(cli::ParseInteger("--size width", std::string_view(text).substr(0, x), 1, 16384));
  o.height =
      static_cast<int32_t>(cli::ParseInteger("--size height", std::string_view(text).substr(x + 1), 1, 16384));
}

// Reads comma-separated items, each a single effect number or a range "first-last". For example
// "5,118,1-3" gives 5, 118, 1, 2, 3. The order is kept as written and duplicates are not removed.
std::vector<int32_t> ParseEffects(const std::string& text) {
  std::vector<int32_t> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    // Takes the item up to the next comma, or to the end for the last item.
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = item.find('-');
    const std::string_view view(item);
    // With no dash, substr(0, npos) takes the whole item as a single number.
    const auto first = cli::ParseInteger("--effects", view.substr(0, dash), kFirstEffect, kLastEffect);
    const auto last =
        dash == std::string::npos ? first : cli::ParseInteger("--effects", view.substr(dash + 1), first, kLastEffect);
    for (auto n = first; n <= last; ++n) out.push_back(static_cast<int32_t>(n));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Options may come in any order, so the checks that tie options together run only after the whole
// list has been read.
Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--size") {
      ParseSize(cli::OptionValue(args, i), o);
    } else if (a == "--effects") {
      o.effects = ParseEffects(cli::OptionValue(args, i));
    } else if (a == "--reps") {
      o.reps = static_cast<int>(cli::ParseInteger("--reps", cli::OptionValue(args, i), 1, 1000));
    } else if (a == "--jpeg") {
      o.jpeg = cli::OptionValue(args, i);
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--show-memory") {
      o.showMemory = true;
    } else if (a == "--present") {
      o.present = true;
    } else if (a == "--frame-log") {
      o.frameLog = cli::OptionValue(args, i);
    } else if (a == "--motion") {
      // --motion takes the size as its value and so overwrites width and height just as --size
      // does. Whichever of the two comes later wins.
      ParseSize(cli::OptionValue(args, i), o);
      o.motion = true;
    } else if (a == "--picture") {
      o.picture = cli::OptionValue(args, i);
    } else if (a == "--frame-log-cost") {
      o.frameLogCost = true;
    } else if (a == "--refresh-hz") {
      o.refreshHz = static_cast<int32_t>(cli::ParseInteger("--refresh-hz", cli::OptionValue(args, i), 1, 1000));
    } else if (a == "--passes") {
      o.passes = static_cast<int32_t>(cli::ParseInteger("--passes", cli::OptionValue(args, i), 1, 100000));
    } else if (a.compare(0, 2, "--") != 0) {
      o.files.push_back(a);
    } else {
      throw cli::UsageError("unknown argument '" + a + "'");
    }
  }
  if (o.refreshHz > 0 && !o.frameLog) throw cli::UsageError("--refresh-hz goes with --frame-log");
  if (o.showMemory && o.files.empty()) throw cli::UsageError("--show-memory needs at least one JPEG file");
  // Outside --show-memory, a stray bare argument is reported as unknown, naming the first one.
  if (!o.showMemory && !o.files.empty()) throw cli::UsageError("unknown argument '" + o.files.front() + "'");
  if (o.files.size() > 65535) throw cli::UsageError("a package holds at most 65535 slides");
  // No --effects means every effect from kFirstEffect to kLastEffect.
  if (o.effects.empty()) {
    for (int32_t n = kFirstEffect; n <= kLastEffect; ++n) o.effects.push_back(n);
  }
  return o;
}

// The budget is three canvas frames, plus one picture of the largest size among the files, plus 30
// MB. For example, with frameBytes 6,220,800 and pictureBytes 36,000,000, it is 18,662,400 +
// 36,000,000 + 30,000,000 bytes, printed as 84.7 MB.
int ReportShowMemory(const Options& o) {
  const ShowMemory m = MeasureShowMemory(o.files, o.width, o.height, o.passes);
  // Sizes are printed in decimal megabytes, while the resident figures arrive in kilobytes of 1024
  // bytes.
  const double mb = 1e6;
  const double budget = static_cast<double>(3 * m.frameBytes + m.pictureBytes) + 30 * mb;
  const auto kbToBytes = [](int64_t kb) { return static_cast<double>(kb) * 1024; };
  if (o.json) {
    std::printf(
        "{\n  \"size\": \"%dx%d\",\n  \"largest_picture\": \"%dx%d\",\n  \"passes\": %d,\n"
        "  \"slides_shown\": %d,\n  \"slides_failed\": %d,\n  \"frame_mb\": %.1f,\n  \"picture_mb\": %.1f,\n"
        "  \"budget_mb\": %.1f,\n  \"before_mb\": %.1f,\n  \"peak_mb\": %.1f,\n  \"pause_max_mb\": %.1f,\n"
        "  \"pause_last_mb\": %.1f\n}\n",
        o.width, o.height, m.pictureWidth, m.pictureHeight, m.passes, m.slidesShown, m.slidesFailed,
        static_cast<double>(m.frameBytes) / mb, static_cast<double>(m.pictureBytes) / mb, budget / mb,
        kbToBytes(m.beforeKb) / mb, kbToBytes(m.peakKb) / mb, kbToBytes(m.pauseMaxKb) / mb,
        kbToBytes(m.pauseLastKb) / mb);
    return cli::kExitOk;
  }
  std::printf("show on %dx%d, %d passes: %d slides shown, %d refused; largest picture %dx%d\n", o.width, o.height,
              m.passes, m.slidesShown, m.slidesFailed, m.pictureWidth, m.pictureHeight);
  std::printf("budget: 3 frames of %.1f MB + one picture of %.1f MB + 30 MB = %.1f MB\n",
              static_cast<double>(m.frameBytes) / mb, static_cast<double>(m.pictureBytes) / mb, budget / mb);
  std::printf("resident: %.1f MB before the show, peak %.1f MB, in the pauses at most %.1f MB (last %.1f MB)\n",
              kbToBytes(m.beforeKb) / mb, kbToBytes(m.peakKb) / mb, kbToBytes(m.pauseMaxKb) / mb,
              kbToBytes(m.pauseLastKb) / mb);
  return cli::kExitOk;
}

int ReportFrameLogCost(const Options& o) {
  const FrameLogCost c = MeasureFrameLogCost(o.width, o.height, o.passes, o.reps);
  // The difference in ms per frame is scaled to microseconds. For example, off 2.0000 and on
  // 2.0100 give +10.00 us.
  const double extraUs = (c.onMsPerFrame - c.offMsPerFrame) * 1e3;
  // The percentage is left at 0 when the off time is 0, so as not to divide by zero. Otherwise,
  // 2.0000 and 2.0100 give +0.50 %.
  const double percent = c.offMsPerFrame > 0 ? 100 * (c.onMsPerFrame - c.offMsPerFrame) / c.offMsPerFrame : 0;
  if (o.json) {
    std::printf(
        "{\n  \"size\": \"%dx%d\",\n  \"clock\": \"%s\",\n  \"frames_per_run\": %d,\n  \"runs\": %d,\n"
        "  \"off_ms_per_frame\": %.4f,\n  \"on_ms_per_frame\": %.4f,\n  \"on_minus_off_us\": %.2f,\n"
        "  \"calls_on_us_per_frame\": %.4f,\n  \"calls_off_us_per_frame\": %.5f\n}\n",
        o.width, o.height, c.clock, c.frames, c.runs, c.offMsPerFrame, c.onMsPerFrame, extraUs, c.hooksOnUs,
        c.hooksOffUs);
    return cli::kExitOk;
  }
  std::printf("the show on %dx%d, %d frames per run, %d runs each (medians of %s):\n", o.width, o.height, c.frames,
              c.runs, c.clock);
  std::printf("  frame log off: %.4f ms per frame\n  frame log on:  %.4f ms per frame (%+.2f us, %+.2f %%)\n",
              c.offMsPerFrame, c.onMsPerFrame, extraUs, percent);
  std::printf("the slide thread's calls of the log alone, per frame: %.3f us with a log (formatting, no disk),\n"
              "%.5f us without one (a test of a null pointer at each call)\n",
              c.hooksOnUs, c.hooksOffUs);
  return cli::kExitOk;
}

int ReportMotion(const Options& o) {
  // The memcpy floor is measured in the same run as the motion, so that both are timed under the
  // same conditions.
  const double floorMs = MeasureFrameCopyMs(o.width, o.height, o.reps);
  const MotionTiming m = MeasureMotion(o.width, o.height, o.reps);
  // The ratio is 0 when the floor measures 0, so as not to divide by zero.
  const double ratio = floorMs > 0 ? m.msPerFrame / floorMs : 0;
  if (o.json) {
    std::printf(
        "{\n  \"size\": \"%dx%d\",\n  \"clock\": \"%s\",\n  \"frames\": %d,\n  \"ms_per_frame\": %.4f,\n"
        "  \"memcpy_ms\": %.4f,\n  \"ratio\": %.2f,\n  \"step_px\": %.4f,\n  \"step_spread_px\": %.6f,\n"
        "  \"marker_step_px\": %.4f,\n  \"marker_jump_px\": %.4f\n}\n",
        o.width, o.height, Stopwatch::ClockName(), m.frames * o.reps, m.msPerFrame, floorMs, ratio, m.stepPx,
        m.stepSpreadPx, m.markerStepPx, m.markerJumpPx);
    return cli::kExitOk;
  }
  // m.frames counts one run, so the total multiplies by reps. For example, 300 frames a run with 3
  // reps prints 900.
  std::printf("motion on %dx%d, %d frames (medians of %s):\n", o.width, o.height, m.frames * o.reps,
              Stopwatch::ClockName());
  std::printf("  %.3f ms per frame, memcpy of one frame %.3f ms, ratio %.2f\n", m.msPerFrame, floorMs, ratio);
  std::printf("  the picture's corner moves %.4f px a frame; its step changes by at most %.6f px\n", m.stepPx,
              m.stepSpreadPx);
  std::printf("  a dot in the picture, found in every frame: steps of up to %.4f px, changing by at most %.4f px\n",
              m.markerStepPx, m.markerJumpPx);
  return cli::kExitOk;
}

int ReportPresent(const Options& o) {
  const PresentTiming p = MeasurePresent(o.width, o.height, o.reps);
  // The presenter's cost is set beside the drawing of one effect, 118, timed as in the main table.
  const std::vector<EffectTiming> render = MeasureEffects(o.width, o.height, {118}, o.reps);
  // Without a timing, the render time prints as 0.
  const double renderMs = render.empty() ? 0 : render.front().msPerFrame;
  if (o.json) {
    std::printf(
        "{\n  \"size\": \"%dx%d\",\n  \"convert_ms\": %.3f,\n  \"blit_ms\": %.3f,\n  \"present_ms\": %.3f,\n"
        "  \"direct_24bit_ms\": %.3f,\n  \"render_crossfade_ms\": %.3f\n}\n",
        o.width, o.height, p.convertMs, p.blitMs, p.presentMs, p.direct24Ms, renderMs);
    return cli::kExitOk;
  }
  std::printf("presenting a whole %dx%d frame (medians, wall clock):\n", o.width, o.height);
  std::printf("  presenter: %.2f ms (conversion %.2f ms, copy to the window %.2f ms)\n", p.presentMs, p.convertMs,
              p.blitMs);
  std::printf("  a 24-bit frame straight to the window: %.2f ms\n", p.direct24Ms);
  std::printf("  drawing a cross-fade frame (effect 118): %.2f ms\n", renderMs);
  return cli::kExitOk;
}

int ReportPicture(const Options& o) {
  const PictureTiming t = MeasurePicture(*o.picture, o.reps);
  if (o.json) {
    // The file name goes through JsonString so that its quotes and backslashes stay valid JSON.
    // The format is printed as it is.
    std::printf("{\n  \"file\": %s,\n  \"format\": \"%s\",\n  \"picture\": \"%dx%d\",\n  \"runs\": %d,\n"
                "  \"read_ms\": %.2f\n}\n",
                JsonString(*o.picture).c_str(), t.format.c_str(), t.width, t.height, o.reps, t.readMs);
    return cli::kExitOk;
  }
  std::printf("%s (%s, %dx%d): read in %.2f ms (median of %d, wall clock)\n", o.picture->c_str(), t.format.c_str(),
              t.width, t.height, t.readMs, o.reps);
  return cli::kExitOk;
}

// --help is looked for before parsing, so it works even when other arguments would be refused. The
// modes are tried in a fixed order: frame log, frame-log cost, motion, show memory, present,
// picture, and then the effect table. When several mode flags are given, the first in that order
// runs and the rest are ignored.
int RunBench(std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return cli::kExitOk;
    }
  }
  const Options o = Parse(args);
  if (o.frameLog) {
    // Any failure in the log is left to ReportFrameLog's exceptions, since its result is not used
    // here.
    ReportFrameLog(*o.frameLog, o.refreshHz, o.json);
    return cli::kExitOk;
  }
  if (o.frameLogCost) return ReportFrameLogCost(o);
  if (o.motion) return ReportMotion(o);
  if (o.showMemory) return ReportShowMemory(o);
  if (o.present) return ReportPresent(o);
  if (o.picture) return ReportPicture(o);
  // The file is checked first, so that a bad one fails before the long part.
  std::optional<JpegTiming> jpeg;
  // This runs only when --jpeg was given; otherwise jpeg stays empty and no jpeg section is
  // printed.
  if (o.jpeg) jpeg = MeasureJpeg(*o.jpeg, o.width, o.height, o.reps);

  // The floor is one memcpy of the whole frame. Each effect's ratio divides by it, so 1.00 means a
  // frame costs as much as copying it once.
  const double floorMs = MeasureFrameCopyMs(o.width, o.height, o.reps);
  const std::vector<EffectTiming> timings = MeasureEffects(o.width, o.height, o.effects, o.reps);
  // The ratio gives 0 rather than dividing by a zero floor.
  auto ratio = [&](double ms) { return floorMs > 0 ? ms / floorMs : 0.0; };

  if (o.json) {
    std::printf("{\n  \"size\": \"%dx%d\",\n  \"clock\": \"%s\",\n  \"memcpy_ms\": %.4f,\n  \"effects\": [", o.width,
                o.height, Stopwatch::ClockName(), floorMs);
    // Each element after the first is preceded by a comma, so the array stays valid JSON however
    // many effects there are.
    for (size_t i = 0; i < timings.size(); ++i) {
      const EffectTiming& t = timings[i];
      std::printf("%s\n    {\"number\": %d, \"name\": %s, \"ms_per_frame\": %.4f, \"ratio\": %.2f}",
                  i ? "," : "", t.number, JsonString(t.name).c_str(), t.msPerFrame, ratio(t.msPerFrame));
    }
    std::printf("\n  ]");
    if (jpeg) {
      std::printf(
          ",\n  \"jpeg\": {\"file\": %s, \"picture\": \"%dx%d\", \"decode_compose_ms\": %.3f, "
          "\"bare_decode_ms\": %.3f, \"ratio\": %.2f}",
          JsonString(*o.jpeg).c_str(), jpeg->pictureWidth, jpeg->pictureHeight, jpeg->decodeComposeMs,
          jpeg->bareDecodeMs, jpeg->bareDecodeMs > 0 ? jpeg->decodeComposeMs / jpeg->bareDecodeMs : 0.0);
    }
    std::printf("\n}\n");
    return cli::kExitOk;
  }

  std::printf("canvas %dx%d, floor: memcpy of one frame %.3f ms (medians of %s)\n\n", o.width, o.height, floorMs,
              Stopwatch::ClockName());
  std::printf("%4s  %-36s %10s %8s\n", "no", "effect", "ms/frame", "ratio");
  for (const EffectTiming& t : timings) {
    // An effect with an empty name is shown as "(the new slide whole)".
    std::printf("%4d  %-36s %10.3f %8.2f\n", t.number, t.name.empty() ? "(the new slide whole)" : t.name.c_str(),
                t.msPerFrame, ratio(t.msPerFrame));
  }
  if (jpeg) {
    std::printf("\n%s (%dx%d): decode and compose %.2f ms, libjpeg alone %.2f ms, ratio %.2f\n", o.jpeg->c_str(),
                jpeg->pictureWidth, jpeg->pictureHeight, jpeg->decodeComposeMs, jpeg->bareDecodeMs,
                jpeg->bareDecodeMs > 0 ? jpeg->decodeComposeMs / jpeg->bareDecodeMs : 0.0);
  }
  return cli::kExitOk;
}

}  // namespace
}  // namespace pavonix::bench

// The arguments are handed to cli::Run under the tool's name, which calls RunBench.
int main(int argc, char** argv) { return pavonix::cli::Run("pavonix-bench", argc, argv, pavonix::bench::RunBench); }
