/*
 * Turns one ShowPlan into the same slides, effects and pauses in every module. The plan travels as
 * a text line followed by the continue state, and ShowBeat maps wall-clock time to pass numbers.
 * LockstepShow puts the shared cycle's questions in a fixed (pass, monitor) order, so its copy of
 * the cycle stays equal to every other copy. EffectOfPass draws a pass's effect from a seeded
 * shuffle. NextPicture or NextPictureAhead sets pass_, and Wait then sleeps until PauseEndMs.
 */
#include "engine/x11/lockstep.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "engine/system/text_fields.h"

namespace pavonix::x11 {
namespace {

constexpr std::string_view kTag = "pavonix-plan";
constexpr int kPlanVersion = 1;

template <typename T>
bool ReadKeyed(std::string_view field, std::string_view key, T& value, int base = 10) {
  // Needs at least one character after "key=": for key "seed", both "seed=" and "seeds=1" fail.
  if (field.size() <= key.size() + 1 || field.substr(0, key.size()) != key || field[key.size()] != '=') return false;
  return ReadWholeNumber(field.substr(key.size() + 1), value, base);
}

// SplitMix64's finaliser: well-spread seeds from neighbouring numbers.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Rounds toward minus infinity where / truncates: FloorDiv(-1, 5) is 0 - 1 = -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

SlideCycleSetup CycleSetup(const LockstepSetup& s) {
  // In same mode the cycle answers for a single monitor.
  return SlideCycleSetup{s.imageCount, s.random, s.each ? std::max(s.monitors, 1) : 1, s.start};
}

}  // namespace

std::string FormatShowPlan(const ShowPlan& plan) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%.*s %d seed=%016" PRIx64 " origin=%" PRId64 " slides=%" PRId32 " size=%" PRId64
                " directory=%016" PRIx64 "\n",
                static_cast<int>(kTag.size()), kTag.data(), kPlanVersion, plan.seed, plan.originMs,
                plan.package.slides, plan.package.fileSize, plan.package.directoryHash);
  // Everything after the first newline is the continue state, verbatim, and ParseShowPlan takes it
  // back as continueText.
  return line + plan.continueText;
}

std::optional<ShowPlan> ParseShowPlan(std::string_view text) {
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> f = BlankSeparatedFields(text.substr(0, end));
  // Exactly seven blank-separated fields, with the tag and version 1; any other version is
  // refused.
  if (f.size() != 7 || f[0] != kTag || f[1] != "1") return std::nullopt;
  ShowPlan plan;
  // The two hashes must carry exactly 16 hex digits after "seed=" (5 characters) and "directory="
  // (10), as the %016 format writes them.
  if (f[2].size() != 5 + 16 || !ReadKeyed(f[2], "seed", plan.seed, 16) || !ReadKeyed(f[3], "origin", plan.originMs) ||
      !ReadKeyed(f[4], "slides", plan.package.slides) || !ReadKeyed(f[5], "size", plan.package.fileSize) ||
      f[6].size() != 10 + 16 || !ReadKeyed(f[6], "directory", plan.package.directoryHash, 16)) {
    return std::nullopt;
  }
  plan.continueText = std::string(text.substr(end + 1));
  return plan;
}

int64_t ShowBeat::PassAt(int64_t nowMs) const {
  // Example: origin 1000, period 12000, shift 3000, now 10000 gives (10000 - 1000 + 3000) / 12000
  // = 1. A time far enough before the origin floors negative and is clamped to 0.
  return std::max<int64_t>(0, FloorDiv(nowMs - originMs_ + shiftMs_, periodMs_));
}

ShowBeat MonitorBeat(const ShowPlan& plan, int32_t intervalSeconds, int32_t monitor, int32_t monitors, bool each) {
  // A negative interval counts as 0, and the period still gets kTransitionAllowanceMs.
  const int64_t intervalMs = int64_t{std::max(intervalSeconds, 0)} * 1000;
  int64_t shift = 0;
  // The monitors of one process pause (M - k) / M of the interval after their
  // first slide: here monitor k's beat runs k / M of the interval ahead.
  if (each && monitor > 0 && monitor < monitors) {
    shift = intervalMs - StaggeredFirstPauseMs(intervalSeconds, monitor, monitors);
  }
  return ShowBeat(plan.originMs, intervalMs + kTransitionAllowanceMs, shift);
}

int32_t EffectOfPass(uint64_t seed, int64_t pass, const std::vector<int32_t>& enabled) {
  const auto count = static_cast<int64_t>(enabled.size());
  if (count == 0) return 0;
  // The same cycle number serves count passes in a row, so each block of count passes starting at
  // a multiple of count uses every enabled effect once. Example: 3 effects, pass 7 gives cycle 2,
  // position 1.
  const int64_t cycle = pass / count;
  Xoshiro256 shuffle(Mix(seed ^ Mix(static_cast<uint64_t>(cycle))));
  std::vector<int32_t> order = enabled;
  // Swaps from the end down, each position with one drawn by shuffle.Random(i + 1). Nothing is
  // stored, so every module rebuilds the same order from the seed and the cycle alone.
  for (int64_t i = count - 1; i > 0; --i) {
    const int32_t j = shuffle.Random(static_cast<int32_t>(i + 1));
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
  }
  return order[static_cast<size_t>(pass % count)];
}

int64_t SystemWallClock::NowMs() {
  // The system clock rather than a steady one: modules in separate processes must read the same
  // time against originMs.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SystemWallClock& SystemWallClock::Instance() {
  static SystemWallClock clock;
  return clock;
}

LockstepShow::LockstepShow(const LockstepSetup& setup, WallClock& wall, SlideClock& frames,
                           ContinueRecorder* recorder)
    : setup_(setup),
      wall_(wall),
      frames_(frames),
      beat_(MonitorBeat(setup.plan, setup.intervalSeconds, setup.monitor, setup.monitors, setup.each)),
      random_(Mix(setup.plan.seed)),
      cycle_(CycleSetup(setup), random_, recorder),
      monitors_(setup.each ? std::max(setup.monitors, 1) : 1),
      mine_(setup.each ? std::clamp(setup.monitor, 0, monitors_ - 1) : 0) {
  // The fixed order starts at pass 0 with the highest monitor and counts down, as SlideOfPass
  // expects.
  askedMonitor_ = monitors_ - 1;
}

int32_t LockstepShow::NextPicture(int32_t) {
  // At least one pass past the last one, so no pass is shown twice. If the wall clock has moved
  // further, the passes in between are skipped: pass_ 4 with the beat at 7 gives 7.
  pass_ = std::max(pass_ + 1, beat_.PassAt(wall_.NowMs()));
  ahead_ = false;
  return SlideOfPass();
}

int32_t LockstepShow::NextPictureAhead(int32_t) {
  // The pass under way is the beat's of the moment; its slide is on the screen.
  pass_ = std::max(pass_ + 1, beat_.PassAt(wall_.NowMs()) + 1);
  ahead_ = true;
  return SlideOfPass();
}

// The pass asked ahead has begun, so PauseEndMs moves on to the pass after it.
void LockstepShow::PassBegins(int32_t) { ahead_ = false; }

int32_t LockstepShow::SlideOfPass() {
  // Every question up to this monitor's in this pass, in the fixed order, so that
  // the cycle stands where every other module's copy stands at the same point.
  for (;;) {
    const int64_t pass = askedPass_;
    const int32_t monitor = askedMonitor_;
    // Monitors go from the highest down to 0, then the order moves on to the next pass.
    if (--askedMonitor_ < 0) {
      askedMonitor_ = monitors_ - 1;
      ++askedPass_;
    }
    // Every question is put to the cycle, including other monitors' questions and those of skipped
    // passes, so its state advances as in every other copy.
    const int32_t slide = cycle_.NextPicture(monitor);
    if (pass == pass_ && monitor == mine_) return slide;
  }
}

void LockstepShow::SlideShown(int32_t, int32_t slide) {
  // The cycle is told the module's own monitor in each mode and monitor 0 in same mode.
  cycle_.SlideShown(setup_.each ? setup_.monitor : 0, slide);
}

int32_t LockstepShow::NextEffect(int32_t, const std::vector<int32_t>& enabled) {
  // Each mode has no shared effect; 0 is also returned before the first pass.
  if (setup_.each || pass_ < 0) return 0;
  return EffectOfPass(setup_.plan.seed, pass_, enabled);
}

void LockstepShow::Wait(int32_t, StopRequest& stop) {
  // Capped at one period, so a wall clock set back cannot hold the thread longer. A pause that has
  // already ended (left ≤ 0) returns at once.
  const int64_t left = std::min(PauseEndMs() - wall_.NowMs(), beat_.PeriodMs());
  if (left > 0) stop.WaitFor(static_cast<int32_t>(left));
}

}  // namespace pavonix::x11
