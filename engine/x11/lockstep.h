// The modules of one show on several monitors, each in a process of its own.
//
// XScreenSaver starts one module per monitor, each on that monitor's window, and
// they share nothing but the X server.  They still play one show: in `each` mode
// every monitor shows its own slides from one sequence, monitor k offset by k and
// the changes spread over the interval; in `same` mode every monitor shows the
// same slide with the same effect at the same time.
//
// One module (the first to start) makes the show's plan: a seed, the moment the
// show began on the wall clock, the package's fingerprint and the continue state
// it read.  The others take it from the X server (show_plan_x11.h).  From the plan
// alone every module works out the same things, without talking again:
// - The beat: pass j of monitor k begins at origin + j * period - shift(k), where
//   the period is the interval plus kTransitionAllowanceMs for the transition
//   itself; in `each` mode shift(k) is k/M of the interval (M monitors), so that
//   the monitors change one after another, as the monitors of one process do
//   (StaggeredFirstPauseMs); in `same` mode it is 0.
// - The slides: every module runs the same SharedSlideCycle (same seed, same
//   start) and asks it in one fixed order, answering for the other monitors too,
//   so that every copy hands out the same slide for the same pass and monitor.
//   The order is the one in which the passes begin on the screen: pass by pass,
//   monitor M - 1 down to 0 in `each` mode (the higher a monitor, the earlier its
//   beat), one monitor in `same` mode.  So a monitor's next slide is chosen
//   knowing what every other monitor shows at that moment, as it is when the
//   monitors' threads share one process.  The primary's module alone records
//   where the show stands.
// - The effects (`same` mode): pass j's effect is the (j mod E)-th of a no-repeat
//   cycle of the E enabled effects, shuffled from the seed and j / E.
// A module that falls behind (a transition longer than its beat, a machine that
// slept) takes up the pass of the moment: it skips a slide rather than fall out
// of step.  A pass's slide and effect depend on its number alone.
//
// Threads: NextPicture, NextEffect, SlideShown, Sleep and Wait run on the one
// slide thread of the module; nothing else touches the object while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/package/package_fingerprint.h"
#include "engine/show/slide_cycle.h"
#include "engine/transitions/random.h"
#include "engine/transitions/slide_clock.h"
#include "engine/transitions/slide_source.h"

namespace pavonix::x11 {

// The time a pass allows its transition on top of the interval: the slowest
// effects (60 ms after each of 21 frames) take about 1.5 s at 60 Hz.
constexpr int64_t kTransitionAllowanceMs = 2000;

// What every module of one show follows.  As text (one line, then the continue
// state as it was read, if any):
//   pavonix-plan 1 seed=0123456789abcdef origin=1765650000123 slides=40 size=1234567 directory=0123456789abcdef
struct ShowPlan {
  uint64_t seed = 0;
  // The show's start, in milliseconds since 1970 (the wall clock: the one clock
  // every process of the machine reads alike).
  int64_t originMs = 0;
  PackageFingerprint package;
  // The continue state the first module read (ContinueState's text), empty
  // when there was none.
  std::string continueText;

  friend bool operator==(const ShowPlan&, const ShowPlan&) = default;
};

std::string FormatShowPlan(const ShowPlan& plan);
// Nothing for text that is not a plan of this version.
std::optional<ShowPlan> ParseShowPlan(std::string_view text);

// Monitor k's beat: when its passes begin, on the wall clock.
class ShowBeat {
 public:
  ShowBeat(int64_t originMs, int64_t periodMs, int64_t shiftMs)
      : originMs_(originMs), periodMs_(periodMs > 0 ? periodMs : 1), shiftMs_(shiftMs) {}
  // The pass under way at nowMs (never below 0).
  int64_t PassAt(int64_t nowMs) const;
  // When pass j begins.
  int64_t StartOf(int64_t pass) const { return originMs_ + pass * periodMs_ - shiftMs_; }
  int64_t PeriodMs() const { return periodMs_; }

 private:
  int64_t originMs_;
  int64_t periodMs_;
  int64_t shiftMs_;
};

// The beat of monitor k of a show of `monitors` monitors (0 the primary).
ShowBeat MonitorBeat(const ShowPlan& plan, int32_t intervalSeconds, int32_t monitor, int32_t monitors, bool each);

// Pass j's effect in `same` mode, one of enabled (which must not be empty).
int32_t EffectOfPass(uint64_t seed, int64_t pass, const std::vector<int32_t>& enabled);

// The wall clock, in milliseconds since 1970.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t NowMs() = 0;
};
class SystemWallClock final : public WallClock {
 public:
  int64_t NowMs() override;
  static SystemWallClock& Instance();
};

struct LockstepSetup {
  ShowPlan plan;
  int32_t imageCount = 0;
  bool random = false;
  int32_t intervalSeconds = 0;
  bool each = true;  // false: same
  int32_t monitor = 0;
  int32_t monitors = 1;
  // Where the show begins (from the plan's continue state).
  ContinuePoint start;
};

// One module's share of the show: the slide thread's source of slides and
// effects, and its clock, whose pause after a pass lasts until the beat's next
// pass.
class LockstepShow final : public SlideSource, public SlideClock {
 public:
  // recorder: the primary's module records where the show stands; null
  // elsewhere.  frames: the pauses within a transition (the system's clock).
  LockstepShow(const LockstepSetup& setup, WallClock& wall, SlideClock& frames, ContinueRecorder* recorder);

  // SlideSource
  int32_t NextPicture(int32_t monitor) override;
  // Asked in the pause of the pass under way: the slide of the pass whose beat
  // comes next, and the pause then lasts until that pass begins.
  int32_t NextPictureAhead(int32_t monitor) override;
  void PassBegins(int32_t monitor) override;
  void SlideShown(int32_t monitor, int32_t slide) override;
  int32_t NextEffect(int32_t monitor, const std::vector<int32_t>& enabled) override;

  // SlideClock
  void Sleep(int32_t ms) override { frames_.Sleep(ms); }
  // Until the beat's next pass begins (at most one beat, should the wall clock
  // jump), or the stop.  Once the next pass's slide has been asked ahead, that
  // pass is the one waited for.
  void Wait(int32_t ms, StopRequest& stop) override;
  int64_t NowMs() override { return frames_.NowMs(); }

  // The pass the last NextPicture began, -1 before the first.
  int64_t Pass() const { return pass_; }
  // When the pause after the pass under way ends (Wait): the start of the pass
  // whose slide was asked ahead, else of the pass after the last one begun.
  int64_t PauseEndMs() const { return beat_.StartOf(ahead_ ? pass_ : pass_ + 1); }

 private:
  // The slide of pass_ for this module, asking the cycle every question before it.
  int32_t SlideOfPass();

  LockstepSetup setup_;
  WallClock& wall_;
  SlideClock& frames_;
  ShowBeat beat_;
  Xoshiro256 random_;
  SharedSlideCycle cycle_;
  int64_t pass_ = -1;
  // pass_'s slide was asked ahead and the pass has not begun yet.
  bool ahead_ = false;
  // The next question of the fixed order: (pass, monitor).
  int64_t askedPass_ = 0;
  int32_t askedMonitor_ = 0;
  // How many monitors the copy answers for, and which one is this module's.
  int32_t monitors_ = 1;
  int32_t mine_ = 0;
};

}  // namespace pavonix::x11
